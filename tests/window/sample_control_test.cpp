// The sample box's shared control, without a toolkit: each command from a
// given text, cursor and selection, typing and pasting, the mouse, the menu,
// and the view. A fake widget measures every character (and a surrogate
// pair) 10 pixels wide, with tab stops every 40, and shows lines 10 pixels
// high.

#include "window/sample_control.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using mwu::SampleControl;
using Command = SampleControl::Command;
using Pos = SampleControl::Pos;

class FakeWidget : public SampleControl::Host {
 public:
  FakeWidget() {
    control.fontChanged(40);
    heard.clear();
  }
  double measure(std::u16string_view characters) override {
    measured.emplace_back(characters);
    return 10;
  }
  void scrolled() override { heard.emplace_back("scrolled"); }
  void edited() override { heard.emplace_back("edited"); }
  void cursorMoved(Pos cursor, Pos anchor) override {
    heard.push_back("moved from " + std::to_string(cursor) + "," + std::to_string(anchor));
  }
  void ranOutOfMemory(long long pastedLines) override {
    heard.push_back("out of memory " + std::to_string(pastedLines));
  }
  void busy(bool /*on*/) override {}
  void copyToClipboard(std::u16string_view text) override { clipboard = text; }
  [[nodiscard]] bool clipboardHasText() const override { return !clipboard.empty(); }
  void pasteFromClipboard() override { control.paste(clipboard); }
  [[nodiscard]] Pos changeTextLimit() const override { return 0; }

  SampleControl control{*this, "Ctrl+Y"};
  std::vector<std::u16string> measured;
  std::u16string clipboard;
  std::vector<std::string> heard;
};

// A text with its cursor written "|" and its selection's anchor "^".
struct Marked {
  std::u16string text;
  Pos cursor = 0;
  Pos anchor = -1;
};

Marked Parse(std::u16string_view marked) {
  Marked m;
  for (const char16_t c : marked) {
    if (c == u'|') {
      m.cursor = static_cast<Pos>(m.text.size());
    } else if (c == u'^') {
      m.anchor = static_cast<Pos>(m.text.size());
    } else {
      m.text.push_back(c);
    }
  }
  if (m.anchor < 0) m.anchor = m.cursor;
  return m;
}

std::u16string Show(const mwu::SampleText& text) {
  std::u16string shown = text.text();
  const auto cursor = static_cast<std::size_t>(text.cursor());
  const auto anchor = static_cast<std::size_t>(text.anchor());
  // The later mark first, so that the earlier one's place still holds.
  if (anchor > cursor) shown.insert(anchor, u"^");
  shown.insert(cursor, u"|");
  if (anchor < cursor) shown.insert(anchor, u"^");
  return shown;
}

std::string Narrow(std::u16string_view text) { return {text.begin(), text.end()}; }

struct CommandCase {
  const char* name;
  std::u16string before;
  Command command;
  bool extend;
  std::u16string after;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class SampleControlCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(SampleControlCommand, LeavesTheTextCursorAndSelection) {
  const CommandCase& c = GetParam();
  FakeWidget widget;
  widget.control.setViewport(100, 50, 10);  // five lines in view
  const Marked before = Parse(c.before);
  widget.control.setText(before.text);
  widget.control.select(before.anchor, before.cursor);
  widget.control.run(c.command, c.extend);
  EXPECT_EQ(Narrow(Show(widget.control.text())), Narrow(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SampleControlCommand,
    testing::Values(
        CommandCase{"right", u"1|2", Command::NextChar, false, u"12|"},
        CommandCase{"right ends a selection at its end", u"^12|3", Command::NextChar, false,
                    u"12|3"},
        CommandCase{"right from a backward selection", u"1|23^", Command::NextChar, false, u"123|"},
        CommandCase{"shift+right", u"1|23", Command::NextChar, true, u"1^2|3"},
        CommandCase{"left ends a selection at its start", u"1^23|", Command::PreviousChar, false,
                    u"1|23"},
        CommandCase{"left over a surrogate pair", u"1\U0001F600|", Command::PreviousChar, false,
                    u"1|\U0001F600"},
        CommandCase{"right over a surrogate pair", u"|\U0001F6001", Command::NextChar, false,
                    u"\U0001F600|1"},
        CommandCase{"up on the first line", u"12|3", Command::PreviousLine, false, u"|123"},
        CommandCase{"down on the last line", u"1|23", Command::NextLine, false, u"123|"},
        CommandCase{"down keeps the column", u"12|34\n5678", Command::NextLine, false,
                    u"1234\n56|78"},
        CommandCase{"down to a shorter line", u"123|4\n5", Command::NextLine, false, u"1234\n5|"},
        CommandCase{"page down: a page of lines", u"|0\n1\n2\n3\n4\n5\n6\n7", Command::NextPage,
                    false, u"0\n1\n2\n3\n4\n|5\n6\n7"},
        CommandCase{"page up past the start keeps the column", u"0\n1\n2|", Command::PreviousPage,
                    false, u"0|\n1\n2"},
        CommandCase{"home", u"12\n34|5", Command::LineStart, false, u"12\n|345"},
        CommandCase{"shift+end", u"12\n3|45", Command::LineEnd, true, u"12\n3^45|"},
        CommandCase{"ctrl+home", u"12\n34|5", Command::DocumentStart, false, u"|12\n345"},
        CommandCase{"ctrl+shift+end", u"1|2\n345", Command::DocumentEnd, true, u"1^2\n345|"},
        CommandCase{"select all", u"1|2\n3", Command::SelectAll, false, u"^12\n3|"},
        CommandCase{"backspace", u"12|3", Command::Backspace, false, u"1|3"},
        CommandCase{"backspace a selection", u"1^2|3", Command::Backspace, false, u"1|3"},
        CommandCase{"backspace joins lines", u"1\n|2", Command::Backspace, false, u"1|2"},
        CommandCase{"delete", u"1|23", Command::DeleteForward, false, u"1|3"},
        CommandCase{"delete joins lines", u"1|\n2", Command::DeleteForward, false, u"1|2"},
        CommandCase{"delete a word back", u"12 34 56|", Command::DeleteWordBackward, false,
                    u"12 34 |"},
        CommandCase{"delete up to the next word", u"|12 34", Command::DeleteWordForward, false,
                    u"|34"},
        CommandCase{"delete a surrogate pair", u"|\U0001F6001", Command::DeleteForward, false,
                    u"|1"},
        CommandCase{"delete the selection, none", u"1|23", Command::DeleteSelection, false,
                    u"1|23"},
        CommandCase{"delete the selection", u"^12|3", Command::DeleteSelection, false, u"|3"},
        CommandCase{"enter", u"1|2", Command::NewLine, false, u"1\n|2"},
        CommandCase{"enter over a selection", u"^12|3", Command::NewLine, false, u"\n|3"},
        CommandCase{"cut", u"1^2|3", Command::Cut, false, u"1|3"},
        CommandCase{"copy", u"1^2|3", Command::Copy, false, u"1^2|3"}));

TEST(SampleControl, ClipboardUndoAndRedo) {
  FakeWidget widget;
  SampleControl& control = widget.control;
  control.setText(u"12\n3");
  control.select(0, 2);
  control.run(Command::Cut);
  EXPECT_EQ(Narrow(widget.clipboard), "12");
  control.run(Command::DocumentEnd);
  control.run(Command::Paste);
  EXPECT_EQ(Narrow(Show(control.text())), "\n312|");
  control.run(Command::Undo);
  EXPECT_EQ(Narrow(control.text().text()), "\n3");
  control.run(Command::Redo);
  EXPECT_EQ(Narrow(control.text().text()), "\n312");
}

TEST(SampleControl, PastedLinesAreCountedAlikeEverywhere) {
  EXPECT_EQ(SampleControl::LinesOf(u""), 0);
  EXPECT_EQ(SampleControl::LinesOf(u"1"), 1);
  EXPECT_EQ(SampleControl::LinesOf(u"1\n"), 1);
  EXPECT_EQ(SampleControl::LinesOf(u"1\n2"), 2);
  EXPECT_EQ(SampleControl::LinesOf(u"\n\n"), 2);
  FakeWidget widget;
  EXPECT_EQ(widget.control.paste(u""), 0);
  EXPECT_TRUE(widget.heard.empty());  // an empty paste changes nothing
  EXPECT_EQ(widget.control.paste(u"4\n5\n6"), 3);
  // Text saved with a byte-order mark pastes without it, on every platform:
  // the first value reads as typed.
  widget.control.setText(u"");
  EXPECT_EQ(widget.control.paste(u"\uFEFF3\n1\n"), 2);
  EXPECT_EQ(widget.control.text().text(), u"3\n1\n");
  EXPECT_EQ(widget.control.paste(u"\uFEFF"), 0);
}

// What keys type: Enter (CR or LF) a line, BS a Backspace, other control
// characters nothing; the rest replaces the selection. Undo takes typing back
// run by run.
TEST(SampleControl, TypedKeysAndUndoRunByRun) {
  FakeWidget widget;
  SampleControl& control = widget.control;
  for (const std::u16string_view key : {u"1", u"2", u"\r", u"3", u"4", u"\b", u"\b"}) {
    EXPECT_TRUE(control.typeKey(key));
  }
  for (const std::u16string_view key : {u"\x1b", u"\t", u"\x7f", u"\x85", u""}) {
    EXPECT_FALSE(control.typeKey(key));
  }
  EXPECT_EQ(Narrow(Show(control.text())), "12\n|");
  control.run(Command::Undo);  // the two Backspaces
  EXPECT_EQ(Narrow(Show(control.text())), "12\n34|");
  control.run(Command::Undo);  // "34"
  control.run(Command::Undo);  // Enter
  EXPECT_EQ(Narrow(Show(control.text())), "12|");
  control.run(Command::Undo);
  EXPECT_EQ(Narrow(Show(control.text())), "|");
  control.setText(u"123");
  control.select(1, 3);
  control.typeKey(u"\u200d");  // a format character is text
  EXPECT_TRUE(Show(control.text()) == u"1\u200d|");
}

// What a widget hears: an edit, and a move with where the cursor and anchor
// were; select all and a double-click are told as moves from where their
// selection starts.
TEST(SampleControl, TellsTheWidgetWhatChanged) {
  FakeWidget widget;
  widget.control.setViewport(100, 50, 10);
  widget.control.setText(u"12 34\n5");
  widget.heard.clear();
  widget.control.run(Command::NextChar);
  widget.control.run(Command::SelectAll);
  widget.control.doubleClick(4);
  widget.control.run(Command::Backspace);
  EXPECT_EQ(widget.heard, (std::vector<std::string>{"moved from 0,0", "moved from 0,0",
                                                    "moved from 3,3", "edited"}));
  EXPECT_EQ(Narrow(Show(widget.control.text())), "12 |\n5");
}

TEST(SampleControl, MouseAndView) {
  FakeWidget widget;
  SampleControl& control = widget.control;
  control.setViewport(40, 20, 10);  // four characters wide, two lines high
  std::u16string text;
  for (int i = 0; i < 10; ++i) text += u"123456\n";
  control.setText(text);
  control.press(control.positionAt(14, 12), false);  // line 1, between 1 and 2
  EXPECT_EQ(control.text().cursor(), 8);
  control.drag(control.positionAt(36, 12));
  EXPECT_EQ(Narrow(control.text().selectedText()), "234");
  control.doubleClick(3);
  EXPECT_EQ(Narrow(control.text().selectedText()), "123456");
  // Below the view scrolls it a line; past its width a quarter more, as far
  // as the widest line goes.
  control.press(14, false);  // line 2
  EXPECT_EQ(control.firstLine(), 1);
  control.run(Command::LineEnd);
  EXPECT_EQ(control.scrolledX(), 60 + 2 - 40);
  const SampleControl::Rect cell = control.characterRect(19);  // "6" on line 2
  EXPECT_EQ(cell.left, 50 - 22);
  EXPECT_EQ(cell.top, 10);
  EXPECT_EQ(cell.width, 10);
  EXPECT_EQ(control.visibleRange(), (mwu::SampleText::Range{7, 20}));
  EXPECT_EQ(control.lastFirstLine(), 11 - 2);
  EXPECT_EQ(control.lastScrolledX(), 60 + 2 - 40);
}

// The widest line's width, which bounds the sideways scroll, follows typing
// (measured on the edited line alone), deleting and undo.
TEST(SampleControl, WidestLineFollowsEveryEdit) {
  FakeWidget widget;
  SampleControl& control = widget.control;
  control.setText(u"12\n1234\n1");
  EXPECT_EQ(control.widestLine(), 40);
  control.select(2, 2);
  control.type(u"345");  // "12345" is now the widest
  EXPECT_EQ(control.widestLine(), 50);
  control.run(Command::Backspace);
  control.run(Command::Backspace);  // "123": "1234" again
  EXPECT_EQ(control.widestLine(), 40);
  control.select(8, 8);
  control.run(Command::Backspace);  // "123" and "123"
  EXPECT_EQ(control.widestLine(), 30);
  control.run(Command::NewLine);
  control.type(u"123456");
  EXPECT_EQ(control.widestLine(), 60);
  control.run(Command::Undo);
  control.run(Command::Undo);
  control.run(Command::Undo);
  EXPECT_EQ(Narrow(control.text().text()), "123\n1234\n1");
  EXPECT_EQ(control.widestLine(), 40);
}

// Each character is measured once per font, a surrogate pair whole; a tab
// reaches to the next tab stop.
TEST(SampleControl, MeasuresOnceAndStopsAtTabs) {
  FakeWidget widget;
  SampleControl& control = widget.control;
  control.setText(u"1\t22\U0001F600\n\t2\U0001F600");
  EXPECT_EQ(control.xAt(2), 40);                   // "1", then a tab to 40
  EXPECT_EQ(control.xAt(6), 40 + 30);              // "22" and the pair
  EXPECT_EQ(control.xAt(5), control.xAt(4) + 10);  // within the pair: its first half
  EXPECT_EQ(control.xAt(9), 40 + 10);              // on the next line
  EXPECT_EQ(widget.measured, (std::vector<std::u16string>{u"1", u"2", u"\U0001F600"}));
  widget.measured.clear();
  widget.heard.clear();
  control.fontChanged(80);
  EXPECT_EQ(widget.heard, std::vector<std::string>{"scrolled"});  // no edit
  EXPECT_EQ(control.xAt(2), 80);
  EXPECT_EQ(widget.measured.size(), 3u);  // measured again for the new font
}

// The scroll bars' steps and what they show: a line sideways is four digits.
TEST(SampleControl, ScrollBars) {
  FakeWidget widget;
  SampleControl& control = widget.control;
  control.setViewport(100, 30, 10);  // three lines in view
  std::u16string text;
  for (int i = 0; i < 10; ++i) text += u"12345678901234567890\n";
  control.setText(text);
  using Scroll = SampleControl::Scroll;
  const std::pair<bool, Scroll> steps[] = {
      {false, Scroll::LineForward}, {false, Scroll::PageForward}, {false, Scroll::End},
      {false, Scroll::LineBack},    {true, Scroll::LineForward},  {true, Scroll::PageForward},
      {true, Scroll::LineBack},     {true, Scroll::Start},        {false, Scroll::Start}};
  std::vector<std::pair<long long, double>> places;
  for (const auto& [sideways, step] : steps) {
    control.scroll(sideways, step);
    places.emplace_back(control.firstLine(), control.scrolledX());
  }
  using Place = std::pair<long long, double>;
  EXPECT_EQ(places,
            (std::vector<Place>{
                {1, 0}, {4, 0}, {8, 0}, {7, 0}, {7, 40}, {7, 102}, {7, 62}, {7, 0}, {0, 0}}));
  const SampleControl::Bar down = control.bar(false);
  EXPECT_EQ(std::make_tuple(down.last, down.page, down.value), std::make_tuple(8, 3, 0));
  const SampleControl::Bar across = control.bar(true);
  EXPECT_EQ(std::make_tuple(across.last, across.page, across.value), std::make_tuple(102, 100, 0));
}

// Each line in view as pieces: "12|345", "6|78" (the selection "345\n6"
// makes the breaks) and "9\t0" (the tab a gap to 40).
TEST(SampleControl, RunsToPaint) {
  FakeWidget widget;
  SampleControl& control = widget.control;
  control.setViewport(100, 20, 10);
  control.setText(u"12345\n678\n9\t0");
  control.select(2, 7);  // "345\n6"
  auto piecesOf = [](const SampleControl::Run& run) {
    std::string shown;
    for (const SampleControl::Piece& p : run.pieces) {
      shown += std::to_string(p.from) + "-" + std::to_string(p.to) + "@" +
               std::to_string(static_cast<int>(p.x)) + (p.selected ? "* " : " ");
    }
    return shown;
  };
  const auto runs = control.runs(true);
  ASSERT_EQ(runs.size(), 3u);  // two lines in view, and the one partly in view
  EXPECT_EQ(piecesOf(runs[0]), "0-2@0 2-5@20* ");
  EXPECT_TRUE(runs[0].band);
  EXPECT_EQ(runs[0].bandLeft, 20);
  EXPECT_EQ(runs[0].bandRight, 50 + 4);  // the line break is selected
  EXPECT_EQ(piecesOf(runs[1]), "6-7@0* 7-9@10 ");
  EXPECT_EQ(runs[1].top, 10);
  EXPECT_EQ(runs[1].bandLeft, 0);
  EXPECT_EQ(runs[1].bandRight, 10);
  EXPECT_EQ(piecesOf(runs[2]), "10-11@0 12-13@40 ");
  EXPECT_FALSE(runs[2].band);
  for (const auto& run : control.runs(false)) {
    EXPECT_FALSE(run.band);
    for (const auto& piece : run.pieces) EXPECT_FALSE(piece.selected);
  }
}

TEST(SampleControl, MenuHasEveryEditWithWhatIsPossibleNow) {
  const std::string kLeaveOut = "&Leave Out Lines That Are Not Numbers Ctrl+Shift+L (off)";
  FakeWidget widget;
  widget.control.setText(u"12");
  std::vector<std::string> shown;
  for (const auto& entry : widget.control.menu()) {
    shown.push_back(entry.label == nullptr ? "-"
                                           : std::string(entry.label) + " " + entry.shortcut +
                                                 (entry.enabled ? "" : " (off)"));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"&Undo Ctrl+Z (off)", "&Redo Ctrl+Y (off)", "-",
                                             "Cu&t Ctrl+X (off)", "&Copy Ctrl+C (off)",
                                             "&Paste Ctrl+V (off)", "&Delete Del (off)", "-",
                                             "Select &All Ctrl+A", "-", kLeaveOut}));
}

// A column as a spreadsheet gives it: a heading, "NA" for missing values,
// blank lines. Leaving out the lines with no digit is one edit that Undo
// takes back; a value partly read stays, and the cursor stays on its text.
TEST(SampleControl, LeavesOutLinesThatAreNotNumbersInOneUndoableEdit) {
  const struct {
    std::u16string text;
    SampleControl::Pos cursor;
    std::u16string left;
    SampleControl::Pos cursorAfter;
  } cases[] = {
      {u"Ozone\n41\nNA\n\n12.5kg\n  \n1,5\nNA", 15, u"41\n12.5kg\n1,5\n", 5},
      {u"NA\n7\n", 0, u"7\n", 0},          // on a line left out: the next line's start
      {u"7\n\n\n", 4, u"7\n", 2},          // at the end: the end
      {u"1\n2\n3\n", 4, u"1\n2\n3\n", 4},  // nothing to leave out
  };
  for (const auto& c : cases) {
    FakeWidget widget;
    SampleControl& control = widget.control;
    control.setText(c.text);
    control.select(c.cursor, c.cursor);
    const bool any = c.left != c.text;
    EXPECT_EQ(control.hasNonNumberLines(), any);
    const bool couldUndo = control.text().canUndo();
    control.run(SampleControl::Command::LeaveOutNonNumbers);
    EXPECT_EQ(control.text().text(), c.left);
    EXPECT_EQ(control.text().cursor(), c.cursorAfter);
    EXPECT_FALSE(control.text().hasSelection());
    EXPECT_FALSE(control.hasNonNumberLines());
    if (!any) {
      EXPECT_EQ(control.text().canUndo(), couldUndo);
      continue;
    }
    control.run(SampleControl::Command::Undo);
    EXPECT_EQ(control.text().text(), c.text);
    control.run(SampleControl::Command::Redo);
    EXPECT_EQ(control.text().text(), c.left);
  }
}

}  // namespace
