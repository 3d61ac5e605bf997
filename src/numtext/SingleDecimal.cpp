#include "numtext/SingleDecimal.h"

#include <bit>

#include "numtext/DecimalDigits.h"

namespace keldran {

namespace {

using U128 = unsigned __int128;

constexpr std::uint64_t kSixteenDigitsLow = 1000000000000000ull;    // 10^15
constexpr std::uint64_t kSixteenDigitsHigh = 10000000000000000ull;  // 10^16

// 5^55 is the largest power of five below 2^128.
constexpr int kMaxPowerOfFive = 55;

struct PowersOfFive {
    U128 value[kMaxPowerOfFive + 1];
    constexpr PowersOfFive() : value() {
        value[0] = 1;
        for (int i = 1; i <= kMaxPowerOfFive; ++i) value[i] = value[i - 1] * 5;
    }
};
constexpr PowersOfFive kPowersOfFive;

// Beyond this many halvings m x 5^k outgrows what the fast way can hold.
constexpr int kMaxFastHalvings = 100;

// floor(log10(2) x 2^22) and floor(log10(5) x 2^22): the estimate made with
// them is at most one below floor(log10 N), and the loops below correct it.
constexpr int kLog10Of2Scaled = 1262611;
constexpr int kLog10Of5Scaled = 2931693;

// A sixteen-digit cut, rounded up when the dropped digits say so; a carry
// out of 9999999999999999 gives 1000000000000000 one place higher.
void storeCut(std::uint64_t digits, bool roundUp, int exponent, SixteenDigits& result) {
    if (roundUp) ++digits;
    if (digits == kSixteenDigitsHigh) {
        digits = kSixteenDigitsLow;
        ++exponent;
    }
    result.digits = digits;
    result.exponent = exponent;
}

// Sixteen digits of N = m x 5^k (the value times 10^k). With s the number of
// digits of N beyond sixteen, N / 10^s = m x 5^(k-s) / 2^s, so the cut is a
// shift and the 17th digit is 5 or more exactly when bit s-1 is set.
bool cutPowerOfFive(std::uint32_t m, int k, SixteenDigits& result) {
    const int lowLog = ((std::bit_width(m) - 1) * kLog10Of2Scaled + k * kLog10Of5Scaled) >> 22;
    int extra = lowLog + 1 - 16;
    for (;;) {
        U128 cut;
        bool roundUp = false;
        if (extra <= 0) {
            cut = U128(m) * kPowersOfFive.value[k] * kPowersOfTen[-extra];
        } else {
            if (extra > k || k - extra > kMaxPowerOfFive) return false;
            const U128 scaled = U128(m) * kPowersOfFive.value[k - extra];
            cut = scaled >> extra;
            roundUp = ((scaled >> (extra - 1)) & 1) != 0;
        }
        if (cut >= kSixteenDigitsHigh) {
            ++extra;
        } else if (cut < kSixteenDigitsLow) {
            --extra;
        } else {
            storeCut(static_cast<std::uint64_t>(cut), roundUp, extra - k, result);
            return true;
        }
    }
}

// Sixteen digits of the integer N = m x 2^e. With s digits beyond sixteen,
// N / 10^s = (m x 2^(e-s)) / 5^s; a remainder of half of 5^s or more rounds up.
bool cutPowerOfTwo(std::uint32_t m, int e, SixteenDigits& result) {
    const int width = std::bit_width(m);
    int extra = ((width - 1 + e) * kLog10Of2Scaled >> 22) + 1 - 16;
    for (;;) {
        U128 cut;
        bool roundUp = false;
        if (extra <= 0) {
            if (width + e > 64) return false;
            cut = (U128(m) << e) * kPowersOfTen[-extra];
        } else {
            if (extra > e || width + e - extra > 127) return false;
            const U128 shifted = U128(m) << (e - extra);
            const U128 divisor = kPowersOfFive.value[extra];
            cut = shifted / divisor;
            roundUp = 2 * (shifted - cut * divisor) >= divisor;
        }
        if (cut >= kSixteenDigitsHigh) {
            ++extra;
        } else if (cut < kSixteenDigitsLow) {
            --extra;
        } else {
            storeCut(static_cast<std::uint64_t>(cut), roundUp, extra, result);
            return true;
        }
    }
}

// An unsigned integer of up to 512 bits in 32-bit limbs, least significant
// first: enough for 2^24 x 5^149 and for 2^24 x 2^105.
class BigNumber {
  public:
    explicit BigNumber(std::uint32_t value) : limbs_{value}, size_(1) {}

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t product = std::uint64_t(limbs_[i]) * factor + carry;
            limbs_[i] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
    }

    // Divides in place and returns the remainder.
    std::uint32_t divide(std::uint32_t divisor) {
        std::uint64_t remainder = 0;
        for (int i = size_ - 1; i >= 0; --i) {
            const std::uint64_t part = (remainder << 32) | limbs_[i];
            limbs_[i] = static_cast<std::uint32_t>(part / divisor);
            remainder = part % divisor;
        }
        while (size_ > 1 && limbs_[size_ - 1] == 0) --size_;
        return static_cast<std::uint32_t>(remainder);
    }

    bool isZero() const { return size_ == 1 && limbs_[0] == 0; }

  private:
    std::uint32_t limbs_[16];
    int size_;
};

void multiplyByPowerOfFive(BigNumber& number, int power) {
    constexpr std::uint32_t kFiveToThe13 = 1220703125u;
    for (; power >= 13; power -= 13) number.multiply(kFiveToThe13);
    number.multiply(static_cast<std::uint32_t>(kPowersOfTen[power] >> power));  // 5^power
}

void multiplyByPowerOfTwo(BigNumber& number, int power) {
    for (; power >= 31; power -= 31) number.multiply(1u << 31);
    number.multiply(1u << power);
}

}  // namespace

bool sixteenDigitsFast(const SingleParts& parts, SixteenDigits& result) {
    result = SixteenDigits{};
    if (parts.zero) return true;
    result.negative = parts.negative;
    // Dropping the significand's trailing zero bits keeps the numbers small.
    const int zeros = std::countr_zero(parts.significand);
    const std::uint32_t m = parts.significand >> zeros;
    const int e = parts.binaryExponent + zeros;
    if (e >= 0) return cutPowerOfTwo(m, e, result);
    if (-e > kMaxFastHalvings) return false;
    return cutPowerOfFive(m, -e, result);
}

int exactExpansion(std::uint32_t significand, int binaryExponent, char* digits, int& exponent) {
    BigNumber number(significand);
    if (binaryExponent >= 0) {
        multiplyByPowerOfTwo(number, binaryExponent);
        exponent = 0;
    } else {
        multiplyByPowerOfFive(number, -binaryExponent);  // m / 2^k = m x 5^k / 10^k
        exponent = binaryExponent;
    }
    // Nine digits at a time, least significant group first, into the tail of
    // a scratch buffer; then moved to the front without leading zeros.
    char scratch[kMaxExpansionDigits + 9];
    char* start = scratch + sizeof scratch;
    do {
        std::uint32_t group = number.divide(1000000000u);
        for (int i = 0; i < 9; ++i) {
            *--start = static_cast<char>('0' + group % 10);
            group /= 10;
        }
    } while (!number.isZero());
    while (*start == '0') ++start;
    const int count = static_cast<int>(scratch + sizeof scratch - start);
    for (int i = 0; i < count; ++i) digits[i] = start[i];
    return count;
}

SixteenDigits cutToSixteen(const char* digits, int count, int exponent) {
    char kept[16];
    for (int i = 0; i < 16; ++i) kept[i] = i < count ? digits[i] : '0';
    exponent += count - 16;
    if (count > 16 && digits[16] >= '5') {
        int i = 15;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {
            kept[0] = '1';  // 9999999999999999 + 1: one digit more, so one place up
            ++exponent;
        }
    }
    SixteenDigits result;
    for (char digit : kept)
        result.digits = result.digits * 10 + static_cast<std::uint64_t>(digit - '0');
    result.exponent = exponent;
    return result;
}

SixteenDigits sixteenDigitsExact(const SingleParts& parts) {
    if (parts.zero) return SixteenDigits{};
    char digits[kMaxExpansionDigits];
    int exponent = 0;
    const int count = exactExpansion(parts.significand, parts.binaryExponent, digits, exponent);
    SixteenDigits result = cutToSixteen(digits, count, exponent);
    result.negative = parts.negative;
    return result;
}

SixteenDigits sixteenDigits(float value) {
    return sixteenDigits(splitSingle(value));
}

SixteenDigits sixteenDigits(const SingleParts& parts) {
    SixteenDigits result;
    if (sixteenDigitsFast(parts, result)) return result;
    return sixteenDigitsExact(parts);
}

}  // namespace keldran
