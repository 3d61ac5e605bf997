// Names and messages as a terminal line may show them: no byte of a name may
// act on the terminal, whichever way the host separates its paths.
#include <gtest/gtest.h>

#include <string>

#include "codepage/PrintableName.h"

namespace keldran {
namespace {

TEST(PrintableName, ControlsOverridesAndBadUtf8AreEscapedPerByte) {
    struct Case {
        std::string name, shown;
    };
    const Case cases[] = {
        {"plain/SAMPLE.DM", "plain/SAMPLE.DM"},
        {"\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf \xc3\xa9",
         "\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf \xc3\xa9"},
        {"a\x9b"
         "31mb",
         "a\\x9b"
         "31mb"},  // C1 CSI as a raw byte
        {"a\xc2\x9b"
         "31mb",
         "a\\xc2\\x9b"
         "31mb"},                    // the same in UTF-8
        {"\xff\xfe", "\\xff\\xfe"},  // no UTF-8 at all
        {"\x1b]0;title\x07\n\x7f", "\\x1b]0;title\\x07\\x0a\\x7f"},
        {"\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},  // overlong, surrogate
        {"\xe3\x83", "\\xe3\\x83"},                             // cut short
        {"ab\xe2\x80\xae"
         "cd",
         "ab\\xe2\\x80\\xae"
         "cd"},  // right-to-left override
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printableName(c.name, Backslash::escaped), c.shown) << c.shown;
        EXPECT_EQ(printableName(c.name, Backslash::separator), c.shown) << c.shown;
    }
}

TEST(PrintableName, ABackslashStaysOnlyWhereItSeparatesPaths) {
    EXPECT_EQ(printableName("back\\slash", Backslash::escaped), "back\\\\slash");
    EXPECT_EQ(printableName("C:\\DATA\\S.DM", Backslash::separator), "C:\\DATA\\S.DM");
    // A control beside it is escaped either way.
    EXPECT_EQ(printableName("\\\x1b", Backslash::escaped), "\\\\\\x1b");
    EXPECT_EQ(printableName("\\\x1b", Backslash::separator), "\\\\x1b");
}

}  // namespace
}  // namespace keldran
