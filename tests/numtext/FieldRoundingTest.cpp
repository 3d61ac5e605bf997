#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "numtext/FieldRounding.h"
#include "numtext/NumberText.h"
#include "numtext/PlainRule.h"

namespace keldran {
namespace {

struct FastCounts {
    long settled = 0;
    long declined = 0;
};

// Compares the fixed-point rounding with the cut's for one value; a declined
// value is fine (the caller takes the cut), a settled one must agree.
void expectFastMatchesExact(float value, int decimals, FastCounts& counts) {
    const SingleParts parts = splitSingle(value);
    FieldDigits fast;
    if (!roundFieldFast(parts, decimals, fast)) {
        ++counts.declined;
        return;
    }
    ++counts.settled;
    const FieldDigits exact = roundFieldExact(sixteenDigitsExact(parts), decimals);
    ASSERT_EQ(fast, exact) << "bits " << std::hex << std::bit_cast<std::uint32_t>(value) << std::dec
                           << " at " << decimals << " decimals: fast " << fast.digits << ", exact "
                           << exact.digits;
}

// Every count of both channels through every scale the program has, at the
// decimals of every template: the whole domain of the temperature and length
// columns.
TEST(FieldRoundingTest, FastWayMatchesExactWayOnEveryCountOfEveryScale) {
    FastCounts counts;
    const float scales[] = {0.08f, 0.1f, 0.002f, 1.0f, 0.0001f, 123.456f};
    for (float scale : scales) {
        for (int count = -32768; count <= 32767; ++count) {
            const float value = static_cast<float>(count) * scale;
            for (int decimals = 0; decimals <= 4; ++decimals) {
                expectFastMatchesExact(value, decimals, counts);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
    EXPECT_GT(counts.settled, 99 * (counts.settled + counts.declined) / 100);
}

// Times as the program makes them, q x (n - 1), over millions of random
// intervals and sample numbers.
TEST(FieldRoundingTest, FastWayMatchesExactWayOnRandomTimes) {
    std::mt19937 random(1801);
    std::uniform_int_distribution<int> interval(1, 32767);
    std::uniform_int_distribution<int> sample(1, 32767);
    FastCounts counts;
    for (int i = 0; i < 3000000; ++i) {
        const float step = static_cast<float>(interval(random)) / 10.0f;
        const float value = step * static_cast<float>(sample(random) - 1);
        expectFastMatchesExact(value, 1, counts);
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(counts.settled, 0);
}

TEST(FieldRoundingTest, FastWayMatchesExactWayOnRandomBitPatterns) {
    std::mt19937 random(2203);
    FastCounts counts;
    for (int i = 0; i < 4000000; ++i) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        expectFastMatchesExact(value, i % 17, counts);
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Magnitudes the program writes: 1e-6 to 1e9.
    std::uniform_int_distribution<std::uint32_t> field(107, 157);
    std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF);
    for (int i = 0; i < 2000000; ++i) {
        const std::uint32_t bits = (field(random) << 23) | fraction(random);
        expectFastMatchesExact(std::bit_cast<float>(bits), i % 5, counts);
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(counts.settled, 4000000);
}

// Where the cut can round a value up to a half unit and so up in the field:
// singles of 1e-11 to 1e-1 at 8 to 16 decimals. The fast way must decline
// there or agree (with fewer decimals no single comes close enough).
TEST(FieldRoundingTest, FastWayDeclinesOrAgreesNearHalfUnitsAtManyDecimals) {
    FastCounts counts;
    for (int decimals = 8; decimals <= 16; ++decimals) {
        for (std::uint32_t bits = 100u << 23; bits < 124u << 23; bits += 997) {
            expectFastMatchesExact(std::bit_cast<float>(bits), decimals, counts);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    EXPECT_GT(counts.declined, 0);  // the guard is reached
    EXPECT_GT(counts.settled, counts.declined);
}

// The plain text takes its seven digits from the fixed-point rounding where
// that settles them; each text must be the one of the exact cut.
void expectPlainTextOfTheExactCut(float value) {
    const SixteenDigits exact = sixteenDigitsExact(splitSingle(value));
    char want[kMaxNumberText];
    want[0] = exact.negative ? '-' : ' ';
    const std::string wanted(want, writePlainMagnitude(want + 1, exact));
    ASSERT_EQ(plainText(value), wanted)
        << "bits " << std::hex << std::bit_cast<std::uint32_t>(value);
}

TEST(FieldRoundingTest, PlainTextMatchesTheExactCut) {
    // Every count of the scales, as is and rounded as the tab layout rounds.
    for (float scale : {0.08f, 0.1f, 0.002f, 1.0f, 0.0001f, 123.456f}) {
        for (int count = -32768; count <= 32767; ++count) {
            const float value = static_cast<float>(count) * scale;
            expectPlainTextOfTheExactCut(value);
            expectPlainTextOfTheExactCut(std::floor(value * 100.0f + 0.5f) / 100.0f);
            expectPlainTextOfTheExactCut(std::floor(value * 1000.0f + 0.5f) / 1000.0f);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    std::mt19937 random(4409);
    for (int i = 0; i < 3000000; ++i) {
        expectPlainTextOfTheExactCut(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Next to every power of ten, where the place of the first digit moves.
    for (int power = -38; power <= 38; ++power) {
        const auto nearest = std::bit_cast<std::uint32_t>(std::pow(10.0f, float(power)));
        for (std::uint32_t step = 0; step <= 64; ++step) {
            expectPlainTextOfTheExactCut(std::bit_cast<float>(nearest + step));
            expectPlainTextOfTheExactCut(std::bit_cast<float>(nearest - step));
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

struct KnownField {
    float value;
    int decimals;
    std::uint64_t digits;
    int pointPosition;
};

TEST(FieldRoundingTest, KnownRoundings) {
    const KnownField cases[] = {
        {0.125f, 2, 13, 0},       // an exact half rounds up
        {2.675f, 2, 267, 1},      // 2.67499995231628...: down
        {0.0004f, 3, 0, 0},       // below half a unit: zero
        {999.995f, 2, 99999, 3},  // 999.9949951171875: down
        {1e12f, 0, 999999995904ull, 12},
    };
    for (const KnownField& c : cases) {
        const FieldDigits exact =
            roundFieldExact(sixteenDigitsExact(splitSingle(c.value)), c.decimals);
        EXPECT_EQ(exact.digits, c.digits) << c.value;
        EXPECT_EQ(exact.pointPosition, c.pointPosition) << c.value;
        FieldDigits fast;
        if (roundFieldFast(splitSingle(c.value), c.decimals, fast)) {
            EXPECT_EQ(fast, exact) << c.value;
        }
    }
}

}  // namespace
}  // namespace keldran
