#ifndef MWU_WINDOW_REPORT_H
#define MWU_WINDOW_REPORT_H

// What Copy Results and copying list rows put on the clipboard: the whole
// result as rows of cells (text and HTML), and the rows of a list (text and
// an HTML table).

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/entry_list.h"
#include "window/findings.h"
#include "window/row_facts.h"

namespace mwu::form {

// The whole result as a report to copy: rows of cells, the first cell of
// each row its name ("Count", "Median", "Two-sided P", ...), sample A's and
// B's figures or a figure and its method ("exact", "exact, ties included",
// "normal approximation, corrected for continuity" (and ties) for a P value,
// "normal approximation" for the interval). Numbers as Figure writes them; the deviate as the
// window shows it, or "-" for samples of fewer than 20; P values as PFigure
// writes them; the correlation and the probability to three decimals; "-"
// where a figure does not exist (an empty sample).
using ReportRows = std::vector<std::vector<std::string>>;
ReportRows Report(const Findings& findings);
// The report as plain text, one row per line (LF), cells separated by tabs:
// it pastes into a spreadsheet as a table.
std::string ReportText(const ReportRows& rows);
// `text` appended to HTML or XML, with the characters markup gives a meaning
// written as references.
void AppendEscaped(std::string& markup, std::string_view text);

// The report as an HTML table, for word processors.
std::string ReportHtml(const ReportRows& rows);

// What copying list rows puts on the clipboard: the entries of the rows in
// `ranges` (first and last row of each, in any order, overlaps allowed), each
// once, in list order, separated by `lineBreak`. One pass, one allocation.
using RowRange = std::pair<std::size_t, std::size_t>;
std::string JoinedRows(const EntryList& entries, std::vector<RowRange> ranges,
                       std::string_view lineBreak);
// The same rows as an HTML table of three columns, the value as typed, the
// sample ("A" or "B") and the rank, under a heading row: what a spreadsheet
// or word processor takes as columns. Empty for more than kMostTableRows
// rows: more than a spreadsheet holds, and a table a word processor takes
// minutes to lay out; the text alone goes to the clipboard.
inline constexpr std::size_t kMostTableRows = 100'000;
// Each row's sample and rank are its facts'; its value as typed is the entry
// without the tag and rank those make.
std::string RowsTable(const EntryList& entries, const RowFacts& facts,
                      std::vector<RowRange> ranges);

}  // namespace mwu::form

#endif  // MWU_WINDOW_REPORT_H
