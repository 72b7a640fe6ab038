#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace mwu {
namespace {

using namespace std::string_literals;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct ReadCase {
  std::string text;
  double expected;
};

// Each row is printed on failure, so the text that went wrong is visible.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ReadNumberTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumberTest, ReadsTheNumberAtTheStart) {
  const ReadCase& c = GetParam();
  const double got = ReadNumber(c.text);
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(std::signbit(got), std::signbit(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReadNumberTest,
    ::testing::Values(
        // Plain numbers, signs, points and exponents.
        ReadCase{"-3.25e1 : B", -32.5}, ReadCase{"+7", 7}, ReadCase{".5", 0.5},
        ReadCase{"-.45", -0.45}, ReadCase{"5.", 5}, ReadCase{"0.1", 0.1}, ReadCase{"1.5D2", 150},
        ReadCase{"2d-1", 0.2}, ReadCase{"1E+3", 1000},
        // Blanks, tabs and line feeds are ignored anywhere, also inside numbers.
        ReadCase{"3 4", 34}, ReadCase{" \t-\n1 . 2 e 1 ", -12}, ReadCase{"7 : A", 7},
        // The first byte that cannot continue the number ends it.
        ReadCase{"12.5kg", 12.5}, ReadCase{"1,5", 1}, ReadCase{"1.2.3", 1.2}, ReadCase{"1e", 1},
        ReadCase{"1e+", 1}, ReadCase{"1e+x5", 1}, ReadCase{"1\r2", 1},
        ReadCase{"1\0"s
                 "2",
                 1},
        ReadCase{"1\xC2\xA0"
                 "2",
                 1},
        // No digit at the start reads as 0.
        ReadCase{"", 0}, ReadCase{"-", 0}, ReadCase{".", 0}, ReadCase{" : A", 0}, ReadCase{"NA", 0},
        ReadCase{"&H10", 0},
        ReadCase{"\xE2\x88\x92"
                 "5",
                 0},
        ReadCase{"\r5", 0}, ReadCase{"e5", 0},
        // Out of range and very long texts.
        ReadCase{"1E400", kInf}, ReadCase{"-1E400", -kInf}, ReadCase{"1e-400", 0},
        ReadCase{"-1e-400", -0.0}, ReadCase{"0.0001e400", kInf}, ReadCase{"1000e-400", 0},
        ReadCase{"1e99999999999999999999", kInf}, ReadCase{"0e99999999999999999999", 0},
        ReadCase{"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        ReadCase{"1" + std::string(299, '0'), 1e299}, ReadCase{"1" + std::string(400, '0'), kInf},
        ReadCase{"." + std::string(400, '0') + "1", 0},
        ReadCase{"0." + std::string(300, '0') + "1e305", 1e4}));

struct FormatCase {
  double value;
  std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.value << " -> \"" << c.expected << '"';
}

class FormatNumberTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTest, WritesSignPositionAndFifteenDigits) {
  EXPECT_EQ(FormatNumber(GetParam().value), GetParam().expected);
}

// The same rows read back: every finite text FormatNumber writes is a number
// ReadNumber understands, equal to the value up to the 15-digit rounding.
TEST_P(FormatNumberTest, ReadsBackToTheRoundedValue) {
  const double value = GetParam().value;
  const double back = ReadNumber(GetParam().expected);
  EXPECT_NEAR(back, value, std::fabs(value) * 1e-14);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormatNumberTest,
    ::testing::Values(
        // Sign position.
        FormatCase{0, " 0"}, FormatCase{-0.0, " 0"}, FormatCase{12, " 12"}, FormatCase{210, " 210"},
        FormatCase{-1.96, "-1.96"}, FormatCase{-5.41, "-5.41"},
        // Trailing zeros and points dropped; no digit before the point below 1.
        FormatCase{3.0, " 3"}, FormatCase{2.5, " 2.5"}, FormatCase{0.5, " .5"},
        FormatCase{0.05, " .05"}, FormatCase{-0.45, "-.45"}, FormatCase{0.1 + 0.2, " .3"},
        FormatCase{123456.789, " 123456.789"}, FormatCase{1000000, " 1000000"},
        // Whole and half numbers, as counts, ranks and U values are.
        FormatCase{-0.5, "-.5"}, FormatCase{500000.5, " 500000.5"},
        FormatCase{99999999999999.5, " 99999999999999.5"}, FormatCase{1e14, " 100000000000000"},
        // Rounded to 15 significant digits.
        FormatCase{1.0 / 3.0, " .333333333333333"}, FormatCase{2.0 / 3.0, " .666666666666667"},
        FormatCase{999999999999999, " 999999999999999"}, FormatCase{0.0001, " .0001"},
        // Exponent form at 1E15 and above and below 1E-4.
        FormatCase{1e15, " 1E+15"}, FormatCase{9999999999999999.0, " 1E+16"},
        FormatCase{0.00001, " 1E-05"}, FormatCase{-2.5e-7, "-2.5E-07"},
        FormatCase{1.5e300, " 1.5E+300"},
        FormatCase{std::numeric_limits<double>::denorm_min(), " 4.94065645841247E-324"}));

// A sample value of 1E400 reads as infinity; it is never shown as a result,
// but writing it must still give a sign position and a word. The largest
// doubles, rounded to 15 digits, lie beyond the double range and read back
// as infinity (found by fuzzing).
struct CheckCase {
  std::string text;
  Reading::Kind kind;
  std::string unread;  // TextAfter
  int blanks = 0;      // BlanksInside
  int tabs = 0;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class CheckReadingTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckReadingTest, SaysWhetherTheValueWasReadAsTyped) {
  const CheckCase& c = GetParam();
  const Reading r = CheckReading(c.text);
  EXPECT_EQ(r.kind, c.kind);
  EXPECT_EQ(std::string(r.unread), c.unread);
  EXPECT_EQ(r.blanksInside, c.blanks);
  EXPECT_EQ(r.tabsInside, c.tabs);
}

using K = Reading::Kind;
const std::string kHuge = "1" + std::string(400, '0');

INSTANTIATE_TEST_SUITE_P(
    Values, CheckReadingTest,
    ::testing::Values(
        // Read as typed: blanks and tabs at the ends do not matter.
        CheckCase{"7", K::AsTyped, ""}, CheckCase{" 7 ", K::AsTyped, ""},
        CheckCase{"\t-2\t", K::AsTyped, ""}, CheckCase{"1e3", K::AsTyped, ""},
        CheckCase{"2.50", K::AsTyped, ""}, CheckCase{".5", K::AsTyped, ""},
        CheckCase{"+1.5D-2", K::AsTyped, ""},
        // Digits and a point that ends the text: 5. is 5 as typed.
        CheckCase{"5.", K::AsTyped, ""}, CheckCase{" -5.\t", K::AsTyped, ""},
        // Nothing to read.
        CheckCase{"", K::Empty, ""}, CheckCase{" \t ", K::Empty, ""},
        CheckCase{"n/a", K::NoNumber, ""}, CheckCase{"Weight", K::NoNumber, ""},
        CheckCase{"-", K::NoNumber, ""}, CheckCase{".", K::NoNumber, ""},
        // A Unicode minus (U+2212) is not a sign.
        CheckCase{"\xE2\x88\x92"
                  "3",
                  K::NoNumber, ""},
        // The number stops before the text does.
        CheckCase{"1,5", K::TextAfter, ",5"}, CheckCase{"12kg", K::TextAfter, "kg"},
        CheckCase{"8 mg", K::TextAfter, "mg"}, CheckCase{"5.e3", K::TextAfter, ".e3"},
        CheckCase{"5 .", K::TextAfter, "."}, CheckCase{"5.x", K::TextAfter, ".x"},
        CheckCase{"1e", K::TextAfter, "e"}, CheckCase{"1e+ ", K::TextAfter, "e+"},
        CheckCase{"5\r", K::TextAfter, "\r"},
        // A no-break space (U+00A0) is not a blank; nor is a Unicode digit.
        CheckCase{"1\xC2\xA0"
                  "000",
                  K::TextAfter,
                  "\xC2\xA0"
                  "000"},
        CheckCase{"4\xD9\xA3", K::TextAfter, "\xD9\xA3"},
        // Blanks and tabs inside the number are skipped.
        CheckCase{"4\t5", K::BlanksInside, "", 0, 1}, CheckCase{"1 000", K::BlanksInside, "", 1},
        CheckCase{"1 2 3", K::BlanksInside, "", 2}, CheckCase{"- 5", K::BlanksInside, "", 1},
        // Out of range.
        CheckCase{kHuge, K::TooLarge, ""}, CheckCase{"-1e999", K::TooLarge, ""},
        CheckCase{"1e400", K::TooLarge, ""}, CheckCase{"1e-999", K::TooSmall, ""},
        CheckCase{"0e-999", K::AsTyped, ""}));

// Where the check says a text was read as typed, an independent parser reads
// all of it (without the blanks at its ends) to the same number.
TEST(CheckReading, AsTypedMeansEveryByteWasRead) {
  std::mt19937 rng(11);
  const std::string alphabet = "0123456789.+-eEdD ,x\t";
  int clean = 0;
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    const int length = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < length; ++k) text += alphabet[rng() % alphabet.size()];
    if (CheckReading(text).kind != Reading::Kind::AsTyped) continue;
    ++clean;
    std::string plain = text;
    plain.erase(0, plain.find_first_not_of(" \t"));
    plain.erase(plain.find_last_not_of(" \t") + 1);
    if (plain.front() == '+') plain.erase(0, 1);
    for (char& c : plain) {
      if (c == 'd' || c == 'D') c = 'e';
    }
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    ASSERT_EQ(end, plain.data() + plain.size()) << '"' << text << '"';
    EXPECT_EQ(value, ReadNumber(text)) << '"' << text << '"';
  }
  EXPECT_GT(clean, 1000);
}

TEST(FormatNumber, InfinitiesAndTheLargestDoubles) {
  EXPECT_EQ(FormatNumber(kInf), " Inf");
  EXPECT_EQ(FormatNumber(-kInf), "-Inf");
  const double largest = std::numeric_limits<double>::max();
  EXPECT_EQ(FormatNumber(-largest), "-1.79769313486232E+308");
  EXPECT_EQ(ReadNumber(FormatNumber(-largest)), -kInf);
  EXPECT_EQ(ReadNumber(FormatNumber(1.79769313486231e308)), 1.79769313486231e308);
}

// Short plain numbers take a fast path; every number must still be the
// correctly rounded double that std::from_chars gives for the same digits.
TEST(ReadNumberRounding, AgreesWithFromCharsOnRandomDecimals) {
  std::mt19937 rng(99);
  auto digits = [&](int count) {
    std::string d;
    for (int i = 0; i < count; ++i) d.push_back(static_cast<char>('0' + rng() % 10));
    return d;
  };
  for (int round = 0; round < 200000; ++round) {
    std::string number = digits(static_cast<int>(rng() % 19));
    if (rng() % 2) number += "." + digits(1 + static_cast<int>(rng() % 12));
    if (number.empty() || number == ".") number = "0";
    if (rng() % 4 == 0) number += "e" + std::to_string(static_cast<int>(rng() % 81) - 40);
    const bool negative = rng() % 2;
    double expected = 0;
    std::from_chars(number.data(), number.data() + number.size(), expected);
    if (negative) expected = -expected;
    const std::string text = (negative ? "-" : "") + number + (rng() % 2 ? " : A" : "");
    ASSERT_EQ(ReadNumber(text), expected) << text;
  }
}

// Every count, rank, rank sum and U value is an integer or a half, and every
// deviate has two decimals: all of them must survive the trip through text.
TEST(NumberTextRoundTrip, ShownValuesReadBackExactly) {
  for (long long i = -200000; i <= 200000; ++i) {
    const double half = static_cast<double>(i) / 2.0;
    ASSERT_EQ(ReadNumber(FormatNumber(half)), half) << half;
    const double deviate = static_cast<double>(i) / 100.0;  // as a rounded deviate is formed
    ASSERT_EQ(ReadNumber(FormatNumber(deviate)), deviate) << deviate;
  }
  for (double big : {1e12 + 0.5, 99999999999999.5, 999999999999999.0}) {
    EXPECT_EQ(ReadNumber(FormatNumber(big)), big) << FormatNumber(big);
  }
}

}  // namespace
}  // namespace mwu
