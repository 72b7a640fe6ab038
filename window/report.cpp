/*
 * Builds what the clipboard receives. Report lays the Findings out as rows of cells; ReportText
 * joins them with tabs and ReportHtml wraps them as a table. JoinedRows and RowsTable take list
 * rows chosen by ranges. Both first pass the ranges through DistinctRows, so overlapping
 * selections give each row once and in list order. AppendEscaped is shared by both HTML writers,
 * so typed values are written as text inside the markup.
 */
#include "window/report.h"

#include <algorithm>

#include "engine/number_text.h"
#include "window/display.h"
#include "window/figures.h"

namespace mwu::form {

ReportRows Report(const Findings& f) {
  const std::string none = "-";
  // An absent optional, such as the median of an empty sample, shows as "-".
  auto figure = [&](const std::optional<double>& value) { return value ? Figure(*value) : none; };
  ReportRows rows;
  rows.push_back({"Mann-Whitney U test", "Sample A", "Sample B"});
  rows.push_back(
      {"Count", Figure(static_cast<double>(f.countA)), Figure(static_cast<double>(f.countB))});
  rows.push_back({"Median", figure(f.medianA), figure(f.medianB)});
  rows.push_back({"Rank sum", Figure(f.rankSumA), Figure(f.rankSumB)});
  rows.push_back({"U", Figure(f.uA), Figure(f.uB)});
  // Rows have different numbers of cells. ReportText writes only the cells a row has, so a
  // two-cell row gets one tab.
  rows.push_back({"Test statistic U", Figure(f.u)});
  rows.push_back({"Standard normal deviate", f.deviate.empty() ? none : f.deviate});
  // The method text depends on whether the P value is exact and on the ties in the findings.
  auto method = [&](bool exact) { return PMethod(exact, f.ties); };
  const auto& two = f.twoSided;
  const auto& one = f.oneSided;
  rows.push_back(
      {"Two-sided P", two ? PFigure(two->value) : none, two ? method(two->exact) : none});
  rows.push_back({"One-sided P, A smaller", one ? PFigure(one->smaller) : none,
                  one ? method(one->exact) : none});
  rows.push_back({"One-sided P, A larger", one ? PFigure(one->larger) : none,
                  one ? method(one->exact) : none});
  const auto& shift = f.shift;
  rows.push_back({"Hodges-Lehmann shift A - B", shift ? Figure(shift->shift) : none});
  // Without a shift the heading still reads "95% confidence interval", with dashes for its
  // figures. An empty level gives a row with a note in a fourth cell instead.
  const std::string level = shift ? IntervalLevel(*shift) : "95%";
  if (level.empty()) {
    rows.push_back({"Confidence interval", none, none, "too few values"});
  } else {
    rows.push_back({level + " confidence interval", shift ? Figure(shift->lower) : none,
                    shift ? Figure(shift->upper) : none,
                    shift ? (shift->exact ? "exact" : "normal approximation") : none});
  }
  const auto& effects = f.effects;
  rows.push_back(
      {"Rank-biserial correlation", effects ? ThreeDecimals(effects->rankBiserial) : none});
  rows.push_back(
      {"Probability A > B", effects ? ThreeDecimals(effects->probabilityAGreater) : none});
  rows.push_back({"Direction", effects ? Direction(*effects) : none});
  // Unread counts are whole numbers written with to_string, not through Figure.
  rows.push_back({"Values not read as typed", std::to_string(f.unread.countA),
                  std::to_string(f.unread.countB)});
  return rows;
}

std::string ReportText(const ReportRows& rows) {
  std::string text;
  for (const auto& row : rows) {
    // A tab goes before every cell but the first: {"U", "1", "2"} becomes "U\t1\t2\n".
    for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
    text += '\n';
  }
  return text;
}

// Replaces the four listed characters with references and copies every other byte as it is, so
// UTF-8 text passes through unchanged.
void AppendEscaped(std::string& markup, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        markup += "&amp;";
        break;
      case '<':
        markup += "&lt;";
        break;
      case '>':
        markup += "&gt;";
        break;
      case '"':
        markup += "&quot;";
        break;
      default:
        markup += c;
    }
  }
}

std::string ReportHtml(const ReportRows& rows) {
  std::string html = "<table>\n";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Only the first row, the heading, gets th cells.
    const std::string_view tag = r == 0 ? "th" : "td";
    html += "<tr>";
    for (const std::string& cell : rows[r]) {
      html.append("<").append(tag).append(">");
      AppendEscaped(html, cell);
      html.append("</").append(tag).append(">");
    }
    html += "</tr>\n";
  }
  return html + "</table>\n";
}

namespace {

// The rows of `ranges` clipped to the list and to the rows before them, in
// list order: each row once.
std::vector<RowRange> DistinctRows(std::size_t count, std::vector<RowRange> ranges) {
  // Sorting by first row, then last, lets one forward pass clip each range to start after the rows
  // already taken. With 10 rows, (5,8) and (2,6) become (2,6) and (7,8). A range wholly inside
  // earlier ones ends up with first greater than last and is skipped. The count-zero check comes
  // first, so count - 1 never wraps.
  std::sort(ranges.begin(), ranges.end());
  std::vector<RowRange> rows;
  std::size_t next = 0;
  for (auto [first, last] : ranges) {
    first = std::max(first, next);
    if (count == 0 || first > std::min(last, count - 1)) continue;
    last = std::min(last, count - 1);
    rows.emplace_back(first, last);
    next = last + 1;
  }
  return rows;
}

}  // namespace

std::string JoinedRows(const EntryList& entries, std::vector<RowRange> ranges,
                       std::string_view lineBreak) {
  const std::vector<RowRange> rows = DistinctRows(entries.size(), std::move(ranges));
  // A first pass sums the sizes so the reserve makes the only allocation. It counts one break per
  // row, one more than is written.
  std::size_t bytes = 0;
  for (const auto& [first, last] : rows) {
    for (std::size_t row = first; row <= last; ++row)
      bytes += entries[row].size() + lineBreak.size();
  }
  std::string text;
  text.reserve(bytes);
  for (const auto& [first, last] : rows) {
    for (std::size_t row = first; row <= last; ++row) {
      // Breaks go only between rows, never before the first or after the last.
      if (!text.empty()) text.append(lineBreak);
      text.append(entries[row]);
    }
  }
  return text;
}

std::string RowsTable(const EntryList& entries, const RowFacts& facts,
                      std::vector<RowRange> ranges) {
  const std::vector<RowRange> rows = DistinctRows(entries.size(), std::move(ranges));
  std::size_t count = 0;
  for (const auto& [first, last] : rows) count += last - first + 1;
  // Counts the rows before any work, so an oversized selection costs nothing beyond the clipping.
  if (count > kMostTableRows || !facts.samples) return {};
  const std::vector<double>& a = facts.samples->a;
  const std::vector<double>& b = facts.samples->b;
  // A value's doubled rank: twice the values below it, and the run of
  // values equal to it shares the average of its places.
  auto doubledRank = [&](double value) {
    // Worked example: a = {1,2,2}, b = {2,5} and value 2. Less is 1 + 0 = 1, and up to is 3 + 1 =
    // 4. The result is 2·1 + (4 − 1) + 1 = 6, so the rank is 3, the average of places 2, 3 and 4
    // in 1,2,2,2,5. Doubling keeps the result whole until the final halving.
    const auto below = [&](const std::vector<double>& s) {
      return static_cast<double>(std::lower_bound(s.begin(), s.end(), value) - s.begin());
    };
    const auto upTo = [&](const std::vector<double>& s) {
      return static_cast<double>(std::upper_bound(s.begin(), s.end(), value) - s.begin());
    };
    const double less = below(a) + below(b);
    return 2 * less + (upTo(a) + upTo(b) - less) + 1;
  };
  std::string html = "<table>\n<tr><th>Value</th><th>Sample</th><th>Rank</th></tr>\n";
  for (const auto& [first, last] : rows) {
    // The place of each row's value in its own sample: in the combined
    // list, the rows of that sample before it.
    std::size_t placeA = first;
    std::size_t placeB = first;
    // In the combined list, A's place starts at the number of A rows before `first`, and B's at
    // the rest. In a sample's own list both start at `first`, and only one of them is used.
    if (facts.sample == 0 && facts.inA) {
      placeA = static_cast<std::size_t>(std::count(
          facts.inA->begin(), facts.inA->begin() + static_cast<std::ptrdiff_t>(first), true));
      placeB = first - placeA;
    }
    for (std::size_t row = first; row <= last; ++row) {
      // The row's value is taken as own[place]. This reads the rows of each sample in the same
      // ascending order as the samples.
      const bool inA = facts.sample == 0 ? (facts.inA && (*facts.inA)[row]) : facts.sample == 'A';
      const std::size_t place = inA ? placeA++ : placeB++;
      const std::vector<double>& own = inA ? a : b;
      // A place past the sample's values makes the whole table empty.
      if (place >= own.size()) return {};
      const std::string rank = FormatNumber(doubledRank(own[place]) / 2);
      const std::string_view entry = entries[row];
      // The entry is the value, " : T", " : " and the rank.
      const std::size_t suffix = 4 + 3 + rank.size();
      // For example, rank " 3" gives a suffix of 9, so an 11-character entry keeps its first 2
      // characters. The min stops an entry shorter than the suffix from underflowing.
      const std::string_view value = entry.substr(0, entry.size() - std::min(suffix, entry.size()));
      html += "<tr><td>";
      AppendEscaped(html, value);
      html += inA ? "</td><td>A</td><td>" : "</td><td>B</td><td>";
      // The table cell drops the rank's leading sign blank.
      AppendEscaped(html, rank.front() == ' ' ? std::string_view(rank).substr(1) : rank);
      html += "</td></tr>\n";
    }
  }
  return html + "</table>\n";
}

}  // namespace mwu::form
