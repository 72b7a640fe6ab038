/*
 * Checks that sorting and ranking put entries in the order the exchange sort gives and share
 * average ranks among equal values. SortAndRank chains the two engine calls on a copied list. The
 * parameterized rows hold hand-worked lists, and the two differential tests run whole samples
 * through ComputeTest and compare its combined list with reference::LiteralCombined, on random
 * pools of tied texts and on fixed value shapes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/u_test.h"
#include "reference/literal_exchange.h"

namespace mwu {
namespace {

// RankEntries is given the numbers SortEntries returned for this same list, so the two calls must
// stay in this order and act on the same entries.
EntryList SortAndRank(EntryList entries) {
  const std::vector<double> numbers = SortEntries(entries);
  RankEntries(entries, numbers);
  return entries;
}

struct RankCase {
  std::string name;
  // Each expected entry is the input text followed by " : " and the rank as FormatNumber writes
  // it, with a blank in the sign position: rank 1.5 gives " :  1.5".
  EntryList entries;  // in list order: A entries, then B entries
  EntryList expected;
};

void PrintTo(const RankCase& c, std::ostream* os) { *os << c.name; }

class RankingTest : public ::testing::TestWithParam<RankCase> {};

TEST_P(RankingTest, SortsLikeTheExchangeSortAndAveragesTies) {
  EXPECT_EQ(SortAndRank(GetParam().entries), GetParam().expected);
}

// In the text-without-number row, "x" and the empty value both read as 0 and tie with "0", so the
// three share ranks 1, 2 and 3, averaging 2.
INSTANTIATE_TEST_SUITE_P(
    Examples, RankingTest,
    ::testing::Values(
        // The exchange sort moves 2 A behind 2 B: tied order is not list order.
        RankCase{"TiesReorderedByExchanges",
                 {"2 : A", "1 : A", "2 : B", "1 : B"},
                 {"1 : A :  1.5", "1 : B :  1.5", "2 : B :  3.5", "2 : A :  3.5"}},
        RankCase{"RunAtEndClosedWhenLargestIsZero",
                 {"-2 : A", "0 : A", "-1 : B", "0 : B"},
                 {"-2 : A :  1", "-1 : B :  2", "0 : A :  3.5", "0 : B :  3.5"}},
        RankCase{"AllEqual",
                 {"3 : A", "3.0 : A", "3 : B", " 3 : B"},
                 {"3 : A :  2.5", "3.0 : A :  2.5", "3 : B :  2.5", " 3 : B :  2.5"}},
        RankCase{"TieAtFront",
                 {"5 : A", "1 : A", "1 : B"},
                 {"1 : A :  1.5", "1 : B :  1.5", "5 : A :  3"}},
        RankCase{"TieInMiddle",
                 {"9 : A", "4 : B", "1 : A", "4 : A"},
                 {"1 : A :  1", "4 : B :  2.5", "4 : A :  2.5", "9 : A :  4"}},
        RankCase{"TextWithoutNumberTiesWithZero",
                 {"x : A", "0 : B", " : B"},
                 {"x : A :  2", "0 : B :  2", " : B :  2"}},
        RankCase{"SingleEntry", {"7 : B"}, {"7 : B :  1"}}, RankCase{"Empty", {}, {}}),
    [](const auto& info) { return info.param.name; });

// Builds sample texts from a pool of value texts; several spell the same
// number ("1", "1.0", " 1", "1e0") and several hold no number at all.
std::string RandomSample(std::mt19937& rng, std::size_t lines, std::size_t distinct) {
  // Only the first distinct texts are drawn from, so distinct must be at least 1; the caller gives
  // 1 to 13.
  static const std::vector<std::string> kPool = {"1", "1.0", " 1", "1e0", "2",  "-1",  "0",
                                                 "",  "x",   "3",  "0.5", "-0", "2.00"};
  std::uniform_int_distribution<std::size_t> pick(0, std::min(distinct, kPool.size()) - 1);
  std::string text;
  // An empty pool text gives an empty line, which still becomes an entry read as 0.
  for (std::size_t i = 0; i < lines; ++i) text += kPool[pick(rng)] + "\r\n";
  return text;
}

TEST(RankingDifferential, MatchesLiteralExchangeSortOnRandomTies) {
  std::mt19937 rng(20261213);
  for (int round = 0; round < 3000; ++round) {
    // Pools cycle from the single text "1" up to all 13 texts, and sizes of 0 include empty
    // samples.
    const std::size_t distinct = 1 + round % 13;
    const std::size_t sizeA = std::uniform_int_distribution<std::size_t>(0, 150)(rng);
    const std::size_t sizeB = std::uniform_int_distribution<std::size_t>(0, 150)(rng);
    const std::string a = RandomSample(rng, sizeA, distinct);
    const std::string b = RandomSample(rng, sizeB, distinct);
    ASSERT_EQ(ComputeTest(a, b).combined, reference::LiteralCombined(a, b))
        << "round " << round << "\nA:\n"
        << a << "\nB:\n"
        << b;
  }
}

// Shapes that stress the turning of the queues: long runs, descents and
// values that come back between runs of smaller ones.
TEST(RankingDifferential, MatchesLiteralExchangeSortOnShapes) {
  struct Shape {
    const char* name;
    int (*value)(int i);
  };
  const Shape shapes[] = {
      {"all equal", [](int) { return 7; }},
      {"strictly descending", [](int i) { return 5000 - i; }},
      {"sawtooth", [](int i) { return 30 - i % 31; }},
      {"repeated between smaller runs", [](int i) { return i % 9 == 0 ? 100 : i % 9; }},
      {"two values alternating", [](int i) { return i % 2; }},
  };
  for (const Shape& shape : shapes) {
    for (int n : {0, 1, 2, 17, 400, 2500}) {
      std::string a;
      std::string b;
      // Values with i divisible by 3 go to B and the rest to A, so n = 1 leaves A empty.
      for (int i = 0; i < n; ++i) (i % 3 == 0 ? b : a) += std::to_string(shape.value(i)) + "\r\n";
      ASSERT_EQ(ComputeTest(a, b).combined, reference::LiteralCombined(a, b))
          << shape.name << ", n = " << n;
    }
  }
}

}  // namespace
}  // namespace mwu
