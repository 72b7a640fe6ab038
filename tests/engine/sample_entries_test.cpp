/*
 * Checks that AddSampleEntries splits a sample's text into lines and appends each line, unchanged
 * and followed by the given suffix, to a list that already holds entries, returning how many it
 * added. CR LF, a lone CR and a lone LF each end a line, while LF then CR counts as two breaks. A
 * break at the very end adds no entry, but an empty line before it does.
 */
#include "engine/sample_entries.h"

#include <gtest/gtest.h>

#include <string>

namespace mwu {
namespace {

struct EntriesCase {
  std::string name;
  std::string sample;
  EntryList expected;
};

void PrintTo(const EntriesCase& c, std::ostream* os) { *os << c.name; }

class AddSampleEntriesTest : public ::testing::TestWithParam<EntriesCase> {};

TEST_P(AddSampleEntriesTest, OneEntryPerLine) {
  const EntriesCase& c = GetParam();
  // Starting from a non-empty list shows that entries are appended after the existing one and that
  // the returned count covers only the new ones.
  EntryList entries{"kept : B"};
  const long long count = AddSampleEntries(c.sample, " : A", entries);
  EntryList expected{"kept : B"};
  for (const std::string_view entry : c.expected) expected.push_back(entry);
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(count, static_cast<long long>(c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AddSampleEntriesTest,
    ::testing::Values(
        EntriesCase{"CrLfAfterEveryLine", "1\r\n2\r\n3\r\n", {"1 : A", "2 : A", "3 : A"}},
        EntriesCase{"NoBreakAfterLastLine", "1\r\n2\r\n3", {"1 : A", "2 : A", "3 : A"}},
        EntriesCase{"EmptyBoxAddsNothing", "", {}}, EntriesCase{"SingleValue", "5", {"5 : A"}},
        EntriesCase{"EmptyLineCountsAsZeroEntry", "1\r\n\r\n2\r\n", {"1 : A", " : A", "2 : A"}},
        EntriesCase{"EmptyLineAtEndCounts", "1\r\n\r\n", {"1 : A", " : A"}},
        EntriesCase{"OnlyALineBreak", "\r\n", {" : A"}},
        EntriesCase{"BlanksKeptAsTyped", " 7 \r\n", {" 7  : A"}},
        EntriesCase{"LoneLfSplitsLines", "1\n2\n", {"1 : A", "2 : A"}},
        EntriesCase{"LoneCrSplitsLinesAndLosesNothing", "1\r2\r", {"1 : A", "2 : A"}},
        EntriesCase{"CrAtVeryEnd", "1\r", {"1 : A"}},
        EntriesCase{"LfCrIsTwoBreaks", "1\n\r2", {"1 : A", " : A", "2 : A"}},
        EntriesCase{"MixedBreaks", "1\r\n2\n3\r4", {"1 : A", "2 : A", "3 : A", "4 : A"}},
        EntriesCase{"OtherBytesKept",
                    std::string("a\0b\r\n\xC3\xA9", 7),
                    {std::string("a\0b : A", 7), "\xC3\xA9 : A"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace mwu
