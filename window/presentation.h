#ifndef MWU_WINDOW_PRESENTATION_H
#define MWU_WINDOW_PRESENTATION_H

// What the window shows after each step, for every toolkit: per control its
// text, its tooltip and accessible description, the rows of the three lists,
// the report that Copy Results copies, and one sentence for a screen reader
// to say. A front-end shows a presentation by walking kControls and setting
// each control from it; it words nothing itself.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_list.h"
#include "engine/u_test.h"
#include "window/failures.h"
#include "window/findings.h"
#include "window/form_description.h"
#include "window/plot.h"
#include "window/report.h"
#include "window/row_facts.h"

namespace mwu::form {

// The controls with a job of their own: the two sample boxes, the two
// buttons, and the verdict box, through which the outcome is also said.
inline constexpr std::size_t kSampleA = Index("Text1");
inline constexpr std::size_t kSampleB = Index("Text2");
inline constexpr std::size_t kCompute = Index("Command1");
inline constexpr std::size_t kExit = Index("Command2");
inline constexpr std::size_t kVerdict = Index("Text10");
// The sample ('A' or 'B') a sample box holds.
constexpr char SampleOf(std::size_t control) { return control == kSampleA ? 'A' : 'B'; }

// The three lists in the order of their names, List1 to List3.
inline constexpr std::array<std::size_t, 3> kLists{Index("List1"), Index("List2"), Index("List3")};
// Which of the three lists (0 to 2) the control at `index` is; 3 for none.
constexpr std::size_t ListNumber(std::size_t index) {
  for (std::size_t list = 0; list < kLists.size(); ++list) {
    if (kLists[list] == index) return list;
  }
  return kLists.size();
}

// What one control shows. A box's `text` is its contents (lines separated by
// LF); a label's or button's its caption; a sample box's and a list's is
// empty, as a presentation never sets what the user typed and a list shows
// rows. `note` is what the tooltip and the accessible description say of it
// beyond the text (a list's own caption, the verdict's P values, the U box's
// effect sizes).
struct ControlShow {
  std::string text;
  std::string note;
};

// A control's tooltip, which is also its accessible description: for a box
// that cuts its text off (`cut`), the whole text, then the note on the next
// line; otherwise the note alone.
std::string ToolTipOf(const ControlShow& shown, bool cut);

// What a screen reader adds to a list row: what was read, for a value not
// read as typed ("Read as 1: ..."); otherwise nothing.
std::string RowNote(const RowFacts& facts, std::size_t row);
// A list row's tooltip: its note; failing that, for a row wider than the
// list (`cut`), the whole entry (one of megabytes without its middle);
// otherwise nothing.
std::string RowTip(const RowFacts& facts, std::size_t row, std::string_view entry, bool cut);

struct Presentation {
  std::array<ControlShow, kControlCount> controls;
  // The rows of List1, List2 and List3 with their facts, unless `keepRows`:
  // a step that changed nothing (a paste that ran out of memory) leaves the
  // rows shown.
  std::array<EntryList, 3> rows;
  std::array<RowFacts, 3> facts;
  bool keepRows = false;
  // What Copy Results copies; empty when there is nothing to copy.
  ReportRows report;
  // One sentence that says the outcome, for a screen reader to speak.
  std::string announcement;
  // What the plot of the samples shows; none before a COMPUTE.
  std::shared_ptr<const plot::Samples> plot;

  // What the control at `index` (kSampleA, Index("Text3")) shows.
  [[nodiscard]] const ControlShow& operator[](std::size_t index) const {
    return controls.at(index);
  }
  ControlShow& operator[](std::size_t index) { return controls.at(index); }
};

// The window as it opens: every box empty.
Presentation EmptyPresentation();
// What COMPUTE shows of `result`; its lists move into the presentation.
Presentation PresentationOf(TestResult result);
}  // namespace mwu::form

#endif  // MWU_WINDOW_PRESENTATION_H
