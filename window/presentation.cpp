/*
 * Builds the Presentation a front-end applies to the window. EmptyPresentation fills in captions
 * from kControls, and PresentationOf starts from it and adds everything derived from one
 * TestResult and its Findings: the result boxes, the notes, the plot, the list rows with their
 * facts, the report and the announcement. ToolTipOf, RowNote and RowTip word the tooltips and
 * accessible descriptions. The three lists' facts share the readings, the combined-in-A flags and
 * the plot through shared pointers, so these stay alive while any list holds them.
 */
#include "window/presentation.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "window/display.h"
#include "window/figures.h"

namespace mwu::form {

std::string ToolTipOf(const ControlShow& shown, bool cut) {
  // Without a cut, or with no text to repeat, the tooltip is the note alone, which may be empty.
  // For example, text "12.5" that is cut off, with the note "P = 0.01", gives "12.5\nP = 0.01".
  if (!cut || shown.text.empty()) return shown.note;
  std::string tip = shown.text;
  if (!shown.note.empty()) tip.append("\n").append(shown.note);
  return tip;
}

std::string RowNote(const RowFacts& facts, std::size_t row) {
  const LineReading* reading = facts.readingOf(row);
  // A row with no reading gets an empty note.
  return reading != nullptr ? ReadingNote(*reading) : std::string();
}

std::string RowTip(const RowFacts& facts, std::size_t row, std::string_view entry, bool cut) {
  std::string tip = RowNote(facts, row);
  // A note takes precedence over the entry. A row that fits and has no note gets an empty tip.
  if (!tip.empty() || !cut) return tip;
  const display::ShownEntry part = display::ShownPart(entry);
  tip.assign(part.head);
  // An entry shortened for display keeps its head and its tail, joined by an ellipsis.
  if (part.cut) tip.append("\u2026").append(part.tail);
  return tip;
}

Presentation EmptyPresentation() {
  Presentation p;
  for (std::size_t i = 0; i < kControlCount; ++i) {
    const Control& c = kControls[i];
    switch (c.kind) {
      case Kind::Label:
      case Kind::Button:
        p.controls[i].text = c.caption;
        break;
      case Kind::List:
        p.controls[i].note = c.caption;  // a list's caption is its tooltip
        break;
      // These boxes start empty.
      case Kind::SampleBox:
      case Kind::ResultBox:
      case Kind::VerdictBox:
        break;
    }
  }
  return p;
}

namespace {

// The verdict box's outcome as sentences: "U = 104.5. Standard Normal
// Deviate = -3.9, significant at P <= 0.05. Exact P = 0.0001000, two-sided,
// ties included. A tends to be smaller than B. 10 lines are not numbers
// (NA, blank) and were ranked as 0."
std::string Announcement(const Findings& f) {
  std::string text = "U = " + Figure(f.u) + ".";
  if (f.deviate.empty()) {
    text += " Consult a Statistical Table.";
  } else {
    text += " Standard Normal Deviate = " + f.deviate +
            (f.verdictSignificant ? ", significant" : ", not significant") + " at P <= 0.05.";
  }
  std::vector<std::string> lines = VerdictLines(f);
  // After the P value, or the empty sample said in its place: the direction.
  const bool pLine = f.twoSided || f.countA == 0 || f.countB == 0;
  if (f.effects) lines.insert(lines.begin() + (pLine ? 1 : 0), Direction(*f.effects));
  for (const std::string& line : lines) text.append(" ").append(line).append(".");
  return text;
}

}  // namespace

Presentation PresentationOf(TestResult result) {
  // Starting from the empty presentation keeps the captions and the list tooltips.
  Presentation p = EmptyPresentation();
  const Findings findings = FindingsOf(result);
  // ShownResult pairs each box index with its text, which is moved in.
  for (auto& [box, text] : ShownResult(result, findings)) p[box].text = std::move(text);
  p[Index("Text9")].note = UNote(findings);
  p[kVerdict].note = VerdictNote(findings);
  p.plot = std::make_shared<const plot::Samples>(
      plot::SamplesOf(std::move(result.sortedA), std::move(result.sortedB), result.misread[1],
                      result.misread[2], result.shift));
  // result is taken by value, so its lists can be moved out of it here.
  p.rows = {std::move(result.combined), std::move(result.ranksA), std::move(result.ranksB)};
  const auto readings =
      std::make_shared<const std::vector<LineReading>>(std::move(result.readings));
  const auto inA = std::make_shared<const std::vector<bool>>(std::move(result.combinedInA));
  // The plot above reads misread[1] and misread[2] before this loop moves each misread list into
  // its facts, so that order must stay. Lists 0, 1 and 2 get '\0', 'A' and 'B'.
  for (std::size_t list = 0; list < p.facts.size(); ++list) {
    p.facts[list] = {std::move(result.misread[list]), readings, "\0AB"[list], inA, p.plot};
  }
  p.report = Report(findings);
  p.announcement = Announcement(findings);
  return p;
}

}  // namespace mwu::form
