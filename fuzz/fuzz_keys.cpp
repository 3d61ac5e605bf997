// The key decoder on any byte stream with any timing: every key it gives is
// one the program knows (a byte of the code page, a control byte, 0x00 and an
// extended code, or a double-byte character), a pending sequence always has a
// deadline in the future, and cutting the bytes into other feeds at the same
// instants gives the same keys.
//
// Input: records of one control byte and its bytes. The control byte's low
// five bits are the count of bytes that follow (0 to 31), its high three bits
// the pause before them, from none to well past the ESC timeout; a pause of
// the largest step also calls expire() on the way.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/KeyCodes.h"
#include "console/ScreenModel.h"
#include "terminal/KeyDecoder.h"

using namespace keldran;
using Clock = KeyDecoder::Clock;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "key decoder: %s\n", what);
        std::abort();
    }
}

bool isExtendedCode(std::uint8_t b) {
    if (b == 0x01 || b == 0x02 || b == 0x03) return true;  // HELP, ROLL UP, ROLL DOWN
    return b >= keys::kFunctionBase + 2 && b <= keys::kFunctionBase + 12;  // F2..F12
}

bool isKnownKey(std::string_view key) {
    if (key.size() == 1) {
        const auto b = static_cast<std::uint8_t>(key[0]);
        return b <= 0x7F || (b >= 0xA1 && b <= 0xDF);
    }
    if (key.size() == 2) {
        const auto b0 = static_cast<std::uint8_t>(key[0]);
        const auto b1 = static_cast<std::uint8_t>(key[1]);
        if (b0 == 0x00) return isExtendedCode(b1);
        return isLeadByte(b0) && isTrailByte(b1);
    }
    return false;
}

constexpr std::chrono::milliseconds kPauseSteps[8] = {
    std::chrono::milliseconds{0},   std::chrono::milliseconds{1},   std::chrono::milliseconds{10},
    std::chrono::milliseconds{49},  std::chrono::milliseconds{50},  std::chrono::milliseconds{51},
    std::chrono::milliseconds{200}, std::chrono::milliseconds{5000}};

void checkPending(const KeyDecoder& decoder, Clock::time_point now) {
    if (auto deadline = decoder.deadline()) check(*deadline > now, "a deadline already past");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeyDecoder whole;     // each record's bytes in one feed
    KeyDecoder bytewise;  // the same bytes one feed each, at the same instants
    std::vector<std::string> wholeKeys;
    std::vector<std::string> bytewiseKeys;
    Clock::time_point now{};

    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t control = data[i++];
        const std::size_t count = control & 0x1F;
        const int step = control >> 5;
        if (step == 7) {
            // The caller's wait for input ends at the deadline with nothing read.
            if (auto deadline = whole.deadline()) {
                whole.expire(*deadline, wholeKeys);
                checkPending(whole, *deadline);
            }
            if (auto deadline = bytewise.deadline()) {
                bytewise.expire(*deadline, bytewiseKeys);
                checkPending(bytewise, *deadline);
            }
        }
        now += kPauseSteps[step];
        const std::size_t n = count < size - i ? count : size - i;
        const std::string_view bytes(reinterpret_cast<const char*>(data + i), n);
        i += n;

        whole.feed(bytes, now, wholeKeys);
        checkPending(whole, now);
        if (bytes.empty()) bytewise.feed(bytes, now, bytewiseKeys);
        for (char b : bytes) bytewise.feed(std::string_view(&b, 1), now, bytewiseKeys);
        checkPending(bytewise, now);
    }
    whole.finish(wholeKeys);
    bytewise.finish(bytewiseKeys);
    check(!whole.deadline() && !bytewise.deadline(), "a sequence left after the end");

    for (const std::string& key : wholeKeys)
        check(isKnownKey(key), "a key the program does not know");
    check(wholeKeys == bytewiseKeys, "split feeds give other keys");
    return 0;
}
