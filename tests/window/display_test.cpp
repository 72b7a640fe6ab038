// The toolkit-free display rules, with a stand-in measure: every character
// is one unit wide, so "fits in w" means "has at most w characters".

#include "window/display.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using mwu::display::ElideEntry;
using mwu::display::LongestRows;
using mwu::display::SuffixStart;

std::u16string Elided(std::u16string_view entry, std::size_t width) {
  return ElideEntry(entry, [width](std::u16string_view t) { return t.size() <= width; });
}

struct ElideCase {
  const char* name;
  std::u16string_view entry;
  std::size_t width;
  std::u16string_view shown;
};

void PrintTo(const ElideCase& c, std::ostream* os) { *os << c.name; }

class ElideEntryTest : public testing::TestWithParam<ElideCase> {};

TEST_P(ElideEntryTest, KeepsTagAndRankAndBothEndsOfTheValue) {
  EXPECT_EQ(Elided(GetParam().entry, GetParam().width), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ElideEntryTest,
    testing::Values(
        ElideCase{"FitsWhole", u"12 : A :  3", 11, u"12 : A :  3"},
        // 17 of 21 characters: 8 for the value, 7 of its own and the ellipsis;
        // the larger half comes from its start.
        ElideCase{"MiddleOfValueLeftOut", u"-98765432.25 : B :  1", 17, u"-987\u2026.25 : B :  1"},
        ElideCase{"TiedRankKeptWhole", u"123456789 : A :  2.5", 14, u"1\u20269 : A :  2.5"},
        ElideCase{"ValueCanShrinkToTheEllipsis", u"123456 : A :  1", 10, u"\u2026 : A :  1"},
        ElideCase{"TagAndRankShownEvenIfTooWide", u"123456 : A :  1", 3, u"\u2026 : A :  1"},
        ElideCase{"ColonsInsideTheValueStayValue", u"1 : 2 : 3 : B :  4", 13,
                  u"1 \u20263 : B :  4"},
        // Without the tag and rank, the whole text is value.
        ElideCase{"PlainTextElidedInTheMiddle", u"abcdefghij", 6, u"abc\u2026ij"},
        ElideCase{"EmptyValue", u" : A :  1", 9, u" : A :  1"},
        // U+1F600 is a surrogate pair: the cut moves off it, never into it.
        ElideCase{"SurrogatePairNotSplit", u"1\U0001F6003456 : A :  1", 13, u"1\u202656 : A :  1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SuffixStart, FindsTheTagOfARankedEntryOnly) {
  EXPECT_EQ(SuffixStart(std::u16string_view(u"7 : A :  1")), 1u);
  EXPECT_EQ(SuffixStart(std::u16string_view(u" : B :  12.5")), 0u);
  EXPECT_EQ(SuffixStart(std::u16string_view(u"no rank")), 7u);
  EXPECT_EQ(SuffixStart(std::u16string_view(u"7 :  : 1")), 8u);  // no tag letter
}

TEST(LongestRows, PicksTheLongestFirstAndAtMostTheCount) {
  const std::size_t lengths[] = {3, 9, 1, 9, 4, 12, 0};
  auto length = [&](std::size_t row) { return lengths[row]; };
  const auto top3 = LongestRows(std::size(lengths), length, 3);
  ASSERT_EQ(top3.size(), 3u);
  EXPECT_EQ(top3[0], 5u);
  EXPECT_EQ(lengths[top3[1]], 9u);
  EXPECT_EQ(lengths[top3[2]], 9u);
  EXPECT_EQ(LongestRows(2, length, 5).size(), 2u);
  EXPECT_TRUE(LongestRows(0, length, 5).empty());
  // A list's widest rows by their bytes: "\u20ac" takes three.
  const mwu::EntryList rows{"1 : A :  1", "\u20ac\u20ac : B :  2", "12345 : A :  3"};
  EXPECT_EQ(mwu::display::WidestRows(rows), (std::vector<std::size_t>{1, 2, 0}));
}

}  // namespace
