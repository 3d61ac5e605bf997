// Turns the bytes a terminal sends into the keys pollKey and line entry know
// (KeyCodes.h). Pure: bytes and the time they arrived in, keys out. A lone ESC
// is told from the start of a sequence by a short timeout, so the caller
// asks deadline() and calls expire() when it passes without input.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldran {

class KeyDecoder {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kEscapeTimeout{50};

    // Bytes that arrived at `now`; complete keys are appended to `keys`.
    void feed(std::string_view bytes, Clock::time_point now, std::vector<std::string>& keys);
    // No byte came; a sequence whose deadline has passed is taken as typed keys.
    void expire(Clock::time_point now, std::vector<std::string>& keys);
    // The input has ended: whatever is pending is complete.
    void finish(std::vector<std::string>& keys);
    // When expire() must be called, if a sequence is pending.
    std::optional<Clock::time_point> deadline() const;

  private:
    void take(uint8_t b, Clock::time_point now, std::vector<std::string>& keys);
    void takeFresh(uint8_t b, Clock::time_point now, std::vector<std::string>& keys);
    void takeInSequence(uint8_t b, Clock::time_point now, std::vector<std::string>& keys);
    void takeUtf8(uint8_t b, Clock::time_point now, std::vector<std::string>& keys);
    void giveUpSequence(Clock::time_point now, std::vector<std::string>& keys);

    std::string sequence_;  // an escape sequence in progress, from its ESC
    std::string utf8_;      // a UTF-8 character in progress
    size_t utf8Length_ = 0;
    bool afterCr_ = false;  // CR LF is one Return
    Clock::time_point deadline_{};
};

// The key a complete escape sequence stands for; empty for one we do not know.
std::string keyOfSequence(std::string_view sequence);

// The code-page key of one Unicode character; empty when it has none.
std::string keyOfCodePoint(char32_t codePoint);

}  // namespace keldran
