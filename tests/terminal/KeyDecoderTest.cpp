/*
 * Feeds bytes to a key decoder and compares the keys it appends to the caller's list. The table
 * gives each input whole and then ends it; the tests after it cut the input up or move the time
 * on. An unfinished sequence is held back until more bytes, its deadline or the end of the input
 * settles it. Times are passed in as arguments, counted from a fixed point, so no test has to
 * sleep.
 */
#include <gtest/gtest.h>

#include "console/KeyCodes.h"
#include "terminal/KeyDecoder.h"

namespace keldran {
namespace {

using namespace std::chrono_literals;
using Clock = KeyDecoder::Clock;
using Keys = std::vector<std::string>;

const Clock::time_point t0{};

// Everything fed at once and the input ended: the keys it gives.
Keys decodeAll(std::string_view bytes) {
    KeyDecoder decoder;
    Keys keys;
    decoder.feed(bytes, t0, keys);
    // Needed for input that stops in the middle of something: the ESC in "a\x1b" could still begin
    // a sequence, and becomes a key only here.
    decoder.finish(keys);
    return keys;
}

std::string fkey(int n) {
    // Built from a list of characters because the key begins with a zero byte, at which a plain C
    // string would end.
    return std::string{'\0', static_cast<char>(keys::kFunctionBase + n)};
}

struct Case {
    const char* name;
    // A literal given here stops at its first zero byte; a case that contains one must pass the
    // length, as the control bytes do.
    std::string bytes;
    Keys keys;
};

class KeyTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTable, DecodesToTheConsoleKey) {
    EXPECT_EQ(decodeAll(GetParam().bytes), GetParam().keys) << GetParam().name;
}

const std::string R(keys::kReturn), BS(keys::kBackspace), ESC(keys::kEscape);

// An LF right after a CR is swallowed, so "\r\n\n" gives two Returns and not three. Page Up gives
// kRollDown and Page Down kRollUp. In the broken UTF-8 case E6 BC lacks its third byte: the two
// are dropped, but the "a" that cut them short is kept.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyTable,
    ::testing::Values(
        Case{"printable", "aZ9 ~", {"a", "Z", "9", " ", "~"}},
        Case{"backslash stays 0x5C", "\\", {"\\"}}, Case{"CR and LF are Return", "\r\n\n", {R, R}},
        Case{"CR LF is one Return", "a\r\nb", {"a", R, "b"}},
        Case{"DEL and BS are Backspace", "\x7f\x08", {BS, BS}},
        Case{"control bytes pass through",
             std::string("\x03\x13\x01\x09\x00", 5),
             {"\x03", "\x13", "\x01", "\x09", std::string(1, '\0')}},
        Case{"Delete", "\x1b[3~", {std::string(keys::kDelete)}},
        Case{"Insert", "\x1b[2~", {std::string(keys::kInsert)}},
        Case{"Home",
             "\x1b[H\x1b[1~\x1bOH\x1b[7~",
             {std::string(keys::kHome), std::string(keys::kHome), std::string(keys::kHome),
              std::string(keys::kHome)}},
        Case{"End",
             "\x1b[F\x1b[4~\x1bOF",
             {std::string(keys::kEndOfText), std::string(keys::kEndOfText),
              std::string(keys::kEndOfText)}},
        Case{"CSI arrows",
             "\x1b[A\x1b[B\x1b[C\x1b[D",
             {std::string(keys::kUp), std::string(keys::kDown), std::string(keys::kRight),
              std::string(keys::kLeft)}},
        Case{"SS3 arrows",
             "\x1bOA\x1bOB\x1bOC\x1bOD",
             {std::string(keys::kUp), std::string(keys::kDown), std::string(keys::kRight),
              std::string(keys::kLeft)}},
        Case{"modified arrow is the arrow", "\x1b[1;5C", {std::string(keys::kRight)}},
        Case{"Page Up and Page Down",
             "\x1b[5~\x1b[6~",
             {std::string(keys::kRollDown), std::string(keys::kRollUp)}},
        Case{"F1 is Help in every form",
             "\x1bOP\x1b[11~\x1b[[A",
             {std::string(keys::kHelp), std::string(keys::kHelp), std::string(keys::kHelp)}},
        Case{"F2 to F12",
             "\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
             {fkey(2), fkey(3), fkey(4), fkey(5), fkey(6), fkey(7), fkey(8), fkey(9), fkey(10),
              fkey(11), fkey(12)}},
        Case{"unknown CSI swallowed whole", "a\x1b[99~\x1b[?1;2c\x1b[<0;3;4Mb", {"a", "b"}},
        Case{"pasted text passes, its marks do not", "\x1b[200~hi\x1b[201~", {"h", "i"}},
        Case{"ESC then a plain key", "\x1bx", {ESC, "x"}},
        Case{"ESC ESC then a sequence", "\x1b\x1b[A", {ESC, std::string(keys::kUp)}},
        Case{"ESC at the end of input", "a\x1b", {"a", ESC}},
        Case{"half-width katakana", "\xEF\xBD\xB1", {"\xB1"}},              // U+FF71
        Case{"kanji through the code page", "\xE6\xBC\xA2", {"\x8A\xBF"}},  // U+6F22
        Case{"yen sign is the separator", "\xC2\xA5", {"\\"}},
        Case{"no code-page form: dropped",
             "a\xF0\x9F\x98\x80"
             "b\xC3\xA9",
             {"a", "b"}},
        Case{"broken UTF-8 dropped",
             "\xE6\xBC"
             "a\xFF\x80"
             "b",
             {"a", "b"}}),
    [](const auto& info) {
        std::string n = info.param.name;
        // GoogleTest takes only letters, digits and underscores in these names, and they must be
        // unique. "CR LF is one Return" becomes CR_LF_is_one_Return, so two cases must not differ
        // in punctuation alone.
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(KeyDecoder, SequencesAndCharactersSplitAcrossFeeds) {
    KeyDecoder decoder;
    Keys keys;
    std::string bytes = "\x1b[3~\xE6\xBC\xA2\x1bOA";
    // One byte to a feed, all at the same time, so no deadline passes between them and the decoder
    // has to keep its state from call to call.
    for (char c : bytes) decoder.feed(std::string_view(&c, 1), t0 + 1ms, keys);
    EXPECT_EQ(keys, (Keys{std::string(keys::kDelete), "\x8A\xBF", std::string(keys::kUp)}));
    // No deadline means that nothing is held back any more.
    EXPECT_FALSE(decoder.deadline());
}

TEST(KeyDecoder, LoneEscapeWaitsForItsDeadline) {
    KeyDecoder decoder;
    Keys keys;
    decoder.feed("\x1b", t0, keys);
    ASSERT_TRUE(decoder.deadline());
    EXPECT_EQ(*decoder.deadline(), t0 + KeyDecoder::kEscapeTimeout);
    // The limit itself counts as expired: one millisecond earlier nothing is given, at the exact
    // time the ESC is.
    decoder.expire(t0 + KeyDecoder::kEscapeTimeout - 1ms, keys);
    EXPECT_TRUE(keys.empty());
    decoder.expire(t0 + KeyDecoder::kEscapeTimeout, keys);
    EXPECT_EQ(keys, Keys{ESC});
    EXPECT_FALSE(decoder.deadline());
}

TEST(KeyDecoder, ByteBeforeTheDeadlineContinuesTheSequence) {
    KeyDecoder decoder;
    Keys keys;
    decoder.feed("\x1b", t0, keys);
    // With the 60 ms of the next test this brackets the timeout: changing kEscapeTimeout to 49 ms
    // or less, or to more than 60, breaks one of the two.
    decoder.feed("[A", t0 + 49ms, keys);
    EXPECT_EQ(keys, Keys{std::string(keys::kUp)});
}

TEST(KeyDecoder, ByteAfterTheDeadlineIsAKeyOfItsOwn) {
    KeyDecoder decoder;
    Keys keys;
    decoder.feed("\x1b", t0, keys);
    // There is no call to expire, so feed itself must settle the overdue ESC before it looks at
    // the new bytes. Otherwise this would be the Up key.
    decoder.feed("[A", t0 + 60ms, keys);
    EXPECT_EQ(keys, (Keys{ESC, "[", "A"}));
}

TEST(KeyDecoder, UnfinishedSequenceGivesItsBytesBackAsKeys) {
    KeyDecoder decoder;
    Keys keys;
    decoder.feed("\x1b[1", t0, keys);
    decoder.expire(t0 + 100ms, keys);
    // Nothing typed is lost: each byte held back becomes a key of its own, in the order it came.
    EXPECT_EQ(keys, (Keys{ESC, "[", "1"}));
}

TEST(KeyDecoder, CrThenLfInTheNextFeedIsStillOneReturn) {
    KeyDecoder decoder;
    Keys keys;
    decoder.feed("\r", t0, keys);
    // The first LF belongs to the CR of the feed before and is swallowed; the second is a Return
    // of its own.
    decoder.feed("\n\n", t0, keys);
    EXPECT_EQ(keys, (Keys{R, R}));
}

}  // namespace
}  // namespace keldran
