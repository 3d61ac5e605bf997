// The text-item and integer-item grammars of line entry.
#include <gtest/gtest.h>

#include "dialogue/LineEntry.h"

namespace keldran {
namespace {

// Leading spaces, tabs and line ends are skipped. A quote counts as one when it opens the item: it
// then keeps commas and closing blanks, and without a closing quote the item runs to the end of
// the line.
TEST(TextItem, TakesOneItem) {
    struct Case {
        std::string line;
        std::string item;
    };
    const Case cases[] = {
        {"  SAMPLE  ", "SAMPLE"},
        {"", ""},
        {"   ", ""},
        {" \t\nA B", "A B"},
        {"a!b\\C", "a!b\\C"},
        {"AB\t", "AB\t"},  // only spaces are cut at the end
        {"AB\"C", "AB\"C"},
        {"\"A, B \"", "A, B "},
        {"  \"A,B\"  ", "A,B"},
        {"\"open, to the end ", "open, to the end "},
        {"\"\"", ""},
        {"\x82\xA0\x82\xA2 ", "\x82\xA0\x82\xA2"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> item = parseTextItem(c.line);
        // Must stop the test here, since reading an empty optional on the next line is undefined.
        ASSERT_TRUE(item) << c.line;
        EXPECT_EQ(*item, c.item) << c.line;
    }
}

// Blanks after a closing quote pass in the test above; a comma, a letter or a second quote there
// does not.
TEST(TextItem, ASecondItemOrTextAfterTheQuoteIsABadLine) {
    for (const char* line : {"A,B", "A,", ",", "\"A\",B", "\"A\" B", "\"A\"\"B\""})
        EXPECT_FALSE(parseTextItem(line)) << line;
}

// Blanks drop out even between digits, so "1 2" is 12. Rounding looks at every digit: the last
// case lies just above 2.5 and gives 3, where a double would hold exactly 2.5 and give 2.
TEST(IntegerItem, RoundsTheExactValueToNearestTiesToEven) {
    struct Case {
        const char* line;
        int value;
    };
    const Case cases[] = {
        {"2", 2},
        {"+2", 2},
        {"2.0", 2},
        {"0.2E1", 2},
        {"20d-1", 2},
        {"1 2", 12},
        {" 1\t2\r\n", 12},
        {"", 0},
        {"   ", 0},
        {"1.5", 2},
        {"2.5", 2},
        {"-0.5", 0},
        {"-1.5", -2},
        {"3.5", 4},
        {"2.5000001", 3},
        {"2.4999999", 2},
        {".5", 0},
        {"5.", 5},
        {"0.05E1", 0},
        {"0.051e1", 1},
        {"-32768", -32768},
        {"32767", 32767},
        {"-32768.5", -32768},
        {"32767.4", 32767},
        {"3276.74e1", 32767},
        {"1e-999999999999", 0},
        {"00000000000000000000000000000000000000000000000000000000000000007", 7},
        {"2.50000000000000000000000000000000000000000000000000000000000000001", 3},
    };
    for (const Case& c : cases) {
        IntegerItem item = parseIntegerItem(c.line);
        EXPECT_EQ(item.status, IntegerStatus::ok) << c.line;
        EXPECT_EQ(item.value, c.value) << c.line;
    }
}

TEST(IntegerItem, OtherCharactersMakeABadLineAndLargeValuesOverflow) {
    for (const char* line : {"1a", "abc", "1,2", "2x", "+", "-", ".", "1e", "1e+", "e5", "1..2",
                             "--1", "1.2.3", "&H10", "1%", "\"1\""})
        EXPECT_EQ(parseIntegerItem(line).status, IntegerStatus::bad) << line;
    // The range is checked after rounding: 32767.5 is a tie that goes to the even 32768 and
    // overflows, while -32768.5 above goes to -32768 and fits.
    for (const char* line : {"99999", "32768", "-32769", "32767.5", "-32768.6", "1e5",
                             "1E999999999999", "123456789012345678901234567890"})
        EXPECT_EQ(parseIntegerItem(line).status, IntegerStatus::overflow) << line;
}

}  // namespace
}  // namespace keldran
