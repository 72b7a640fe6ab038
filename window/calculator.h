#ifndef MWU_WINDOW_CALCULATOR_H
#define MWU_WINDOW_CALCULATOR_H

// The calculator behind the window, for every toolkit: it runs each step
// (COMPUTE from the two sample texts, a step that ran out of memory, Copy
// Results, copying list rows), holds what the window shows, and says which
// of the window's commands are enabled and what the result boxes' and the
// lists' menus hold. A front-end decodes its toolkit's events into these
// calls and shows what they return.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_list.h"
#include "window/plot.h"
#include "window/presentation.h"
#include "window/report.h"

namespace mwu::form {

// What the menus of the result boxes and the lists run: the box's own edits,
// or a command of the window.
enum class Command {
  Undo,
  Cut,
  Copy,
  Paste,
  Delete,
  SelectAll,
  CopyResults,
  ShowPlot,
};

// A menu's entry; a separator where the label is null.
struct MenuEntry {
  const char* label;  // with & before the access key
  Command command;
  const char* shortcut;  // as "Ctrl+Shift+C"
  bool enabled;
};

// What goes to the clipboard: plain text (LF between lines) and, where it
// has one, an HTML table.
struct Clip {
  std::string text;
  std::string html;
};

// Text typed into a box, UTF-16 as a toolkit holds it, as UTF-8 (a lone
// surrogate as U+FFFD): the one conversion on the way to the engine.
std::string Utf8(std::u16string_view text);

// The rows of a list that copying takes (first and last row of each range,
// in any order, overlaps allowed): each once, in list order, as lines and
// as a table of value, sample and rank (none for more than kMostTableRows).
Clip CopiedRows(const EntryList& entries, const RowFacts& facts, std::vector<RowRange> ranges);

// A result box's menu: its own edits, with what the box says of them, then
// Copy Results and Show Plot, enabled where there are `results`.
std::vector<MenuEntry> ResultBoxMenu(bool canUndo, bool selected, bool clipboardHasText,
                                     bool hasText, bool results);

// A list's menu: Copy and Select All.
std::vector<MenuEntry> ListMenu(bool selected, bool hasRows);

class Calculator {
 public:
  // `outOfMemoryNote` is what the platform adds to a message that memory ran
  // out ("The 64-bit program can take more."); empty for nothing.
  explicit Calculator(std::string outOfMemoryNote = {});

  // What the window shows as it opens.
  [[nodiscard]] Presentation opening() const { return EmptyPresentation(); }

  // COMPUTE with the two sample boxes' texts as they hold them, one value
  // per line (lines end at LF, CR LF or CR). Returns what to show: the
  // result, or, where memory ran out, a message in the verdict box and no
  // results; `values` is how many values the boxes hold, for that message.
  // Never throws.
  Presentation compute(std::u16string_view sampleA, std::u16string_view sampleB, long long values);
  // The same with texts already in UTF-8 (a front-end whose boxes hand them
  // on so, as the browser's to its worker).
  Presentation computeUtf8(std::string_view sampleA, std::string_view sampleB, long long values);
  // COMPUTE with `values` values could not get the memory it needed on the
  // front-end's own way to the calculator (the texts it hands on, the rows
  // it takes back): the message in the verdict box and no results, as where
  // memory ran out inside.
  Presentation computeRanOutOfMemory(long long values);
  // A paste (`pastedLines` lines; below 0 when not known) or another edit
  // (0) of sample box `sample` ('A' or 'B') ran out of memory and changed
  // nothing: the message above the verdict, every result and row kept.
  Presentation editFailed(char sample, long long pastedLines);

  // Copy Results: the report as tab-separated rows and as an HTML table;
  // empty before a COMPUTE.
  [[nodiscard]] Clip results() const;
  // Whether Copy Results and Show Plot have something to act on.
  [[nodiscard]] bool hasResults() const { return !shown_.report.empty(); }
  // What the plot shows now; none before a COMPUTE (an open plot closes).
  [[nodiscard]] std::shared_ptr<const plot::Samples> plot() const { return shown_.plot; }
  // What the control at `index` shows now (its rows aside).
  [[nodiscard]] const ControlShow& shown(std::size_t index) const {
    return shown_.controls.at(index);
  }
  // What the window said last to screen readers.
  [[nodiscard]] const std::string& announced() const { return shown_.announcement; }

  // A result box's menu (ResultBoxMenu) as the results stand.
  [[nodiscard]] std::vector<MenuEntry> resultBoxMenu(bool canUndo, bool selected,
                                                     bool clipboardHasText, bool hasText) const {
    return ResultBoxMenu(canUndo, selected, clipboardHasText, hasText, hasResults());
  }

 private:
  // Keeps what `p` shows, but for its rows, which go to the lists.
  Presentation keep(Presentation p);
  // `message`, with what the platform adds to it.
  [[nodiscard]] std::string withNote(std::string message) const;
  // COMPUTE with the test that `run` carries out.
  template <typename Run>
  Presentation computeWith(Run run, long long values);

  std::string outOfMemoryNote_;
  Presentation shown_;   // without the lists' rows
  std::string verdict_;  // the last COMPUTE's verdict box, shown below a message
};

}  // namespace mwu::form

#endif  // MWU_WINDOW_CALCULATOR_H
