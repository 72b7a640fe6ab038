// The sample box's text model without a toolkit: the units a screen reader
// reads and moves by, and what an edit reports about itself.

#include "window/sample_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using mwu::SampleText;
using Unit = SampleText::Unit;
using Range = SampleText::Range;

// Lines: "12 34" (two words), an empty line, "  5" (leading blanks), a line
// that is a surrogate pair and "x", and a last line without a break.
constexpr std::u16string_view kText = u"12 34\n\n  5\n\U0001F600x\nend";
//                                     0123456 7 8901 2 3 4 567890
// offsets: "12 34\n" 0-5, "\n" 6, "  5\n" 7-10, pair 11-12, "x" 13, "\n" 14,
// "end" 15-17, size 18.

SampleText Make(std::u16string_view text) {
  SampleText model;
  model.setText(text);
  return model;
}

struct UnitCase {
  const char* name;
  SampleText::Pos position;
  Unit unit;
  Range expected;
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class UnitAtTest : public testing::TestWithParam<UnitCase> {};

TEST_P(UnitAtTest, FindsTheUnitAroundAPosition) {
  const SampleText model = Make(kText);
  ASSERT_EQ(model.size(), 18);
  const Range r = model.unitAt(GetParam().position, GetParam().unit);
  EXPECT_EQ(r.start, GetParam().expected.start);
  EXPECT_EQ(r.end, GetParam().expected.end);
}

INSTANTIATE_TEST_SUITE_P(Units, UnitAtTest,
                         testing::Values(
                             // Characters: a surrogate pair is one, from either half.
                             UnitCase{"FirstCharacter", 0, Unit::Character, {0, 1}},
                             UnitCase{"PairFromItsFirstHalf", 11, Unit::Character, {11, 13}},
                             UnitCase{"PairFromItsSecondHalf", 12, Unit::Character, {11, 13}},
                             UnitCase{"NoCharacterAtTheEnd", 18, Unit::Character, {18, 18}},
                             // Words keep the blanks after them, and a line break ends them.
                             UnitCase{"WordWithItsBlank", 1, Unit::Word, {0, 3}},
                             UnitCase{"WordFromItsBlank", 2, Unit::Word, {0, 3}},
                             UnitCase{"LastWordOfALineWithTheBreak", 4, Unit::Word, {3, 6}},
                             UnitCase{"EmptyLineIsAWord", 6, Unit::Word, {6, 7}},
                             UnitCase{"LeadingBlanksAreAWord", 7, Unit::Word, {7, 9}},
                             UnitCase{"WordAfterLeadingBlanks", 9, Unit::Word, {9, 11}},
                             UnitCase{"PairAndLetterAreOneWord", 12, Unit::Word, {11, 15}},
                             UnitCase{"AtTheEndTheLastWord", 18, Unit::Word, {15, 18}},
                             // Lines carry their break; the last line has none.
                             UnitCase{"FirstLine", 0, Unit::Line, {0, 6}},
                             UnitCase{"FirstLineFromItsBreak", 5, Unit::Line, {0, 6}},
                             UnitCase{"EmptyLine", 6, Unit::Line, {6, 7}},
                             UnitCase{"LastLine", 16, Unit::Line, {15, 18}},
                             UnitCase{"AtTheEndTheLastLine", 18, Unit::Line, {15, 18}},
                             UnitCase{"Document", 9, Unit::Document, {0, 18}}),
                         [](const testing::TestParamInfo<UnitCase>& info) {
                           return info.param.name;
                         });

TEST(SampleTextUnits, AfterAFinalBreakTheEndIsAnEmptyLineAndWord) {
  const SampleText model = Make(u"1\n2\n");
  EXPECT_EQ(model.unitAt(4, Unit::Line), (Range{4, 4}));
  EXPECT_EQ(model.unitAt(4, Unit::Word), (Range{4, 4}));
  EXPECT_EQ(model.unitAt(2, Unit::Line), (Range{2, 4}));
}

TEST(SampleTextUnits, EmptyTextHasOnlyTheEmptyUnit) {
  const SampleText model = Make(u"");
  for (const Unit unit : {Unit::Character, Unit::Word, Unit::Line, Unit::Document}) {
    EXPECT_EQ(model.unitAt(0, unit), (Range{0, 0}));
    EXPECT_EQ(model.nextBoundary(0, unit), 0);
    EXPECT_EQ(model.previousBoundary(0, unit), 0);
  }
}

// Walking boundaries forward and back visits every unit once, in order, and
// stops at the text's ends.
TEST(SampleTextUnits, BoundariesWalkUnitByUnit) {
  const SampleText model = Make(kText);
  auto walk = [&](Unit unit) {
    std::u16string seen;
    for (SampleText::Pos p = 0; p < model.size(); p = model.nextBoundary(p, unit)) {
      seen += model.textOf(model.unitAt(p, unit));
      seen += u'|';
    }
    return seen;
  };
  EXPECT_EQ(walk(Unit::Line), u"12 34\n|\n|  5\n|\U0001F600x\n|end|");
  EXPECT_EQ(walk(Unit::Word), u"12 |34\n|\n|  |5\n|\U0001F600x\n|end|");
  EXPECT_EQ(model.nextBoundary(18, Unit::Line), 18);
  // Back from inside a unit goes to its start; from a start, to the unit
  // before.
  EXPECT_EQ(model.previousBoundary(16, Unit::Line), 15);
  EXPECT_EQ(model.previousBoundary(15, Unit::Line), 11);
  EXPECT_EQ(model.previousBoundary(13, Unit::Character), 11);
  EXPECT_EQ(model.previousBoundary(3, Unit::Word), 0);
}

TEST(SampleTextUnits, TextOfARangeIsClampedToTheText) {
  const SampleText model = Make(u"12\n3");
  EXPECT_EQ(model.textOf({1, 3}), u"2\n");
  EXPECT_EQ(model.textOf({-5, 99}), u"12\n3");
  EXPECT_EQ(model.textOf({3, 1}), u"");
}

// A screen reader's range steps and moves by units, and finds text.
TEST(SampleTextUnits, RangesStepMoveAndFind) {
  const SampleText model = Make(u"12 34\n5");  // words "12 ", "34\n", "5"
  int made = 0;
  EXPECT_EQ(model.step(0, Unit::Word, 2, &made), 6);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(model.step(0, Unit::Word, 9, &made), 7);  // stops at the end
  EXPECT_EQ(made, 3);
  EXPECT_EQ(model.step(7, Unit::Word, -1, &made), 6);
  EXPECT_EQ(made, -1);
  EXPECT_EQ(model.step(1, Unit::Line, -4, &made), 0);
  EXPECT_EQ(made, -1);
  // A range of text moves as whole units, never onto the empty end.
  EXPECT_EQ(model.moved({0, 3}, Unit::Word, 1, &made), (Range{3, 6}));
  EXPECT_EQ(model.moved({3, 6}, Unit::Word, 5, &made), (Range{6, 7}));
  EXPECT_EQ(made, 1);
  // An empty one moves as a caret does.
  EXPECT_EQ(model.moved({1, 1}, Unit::Word, 1, &made), (Range{3, 3}));
  EXPECT_EQ(model.moved({2, 2}, Unit::Character, -2, &made), (Range{0, 0}));
  // Finding: the first, the last, letter case aside, and none.
  const SampleText words = Make(u"aBc b\nB");
  EXPECT_EQ(words.find({0, 7}, u"b", false, false), (Range{4, 5}));
  EXPECT_EQ(words.find({0, 7}, u"b", false, true), (Range{1, 2}));
  EXPECT_EQ(words.find({0, 7}, u"b", true, true), (Range{6, 7}));
  EXPECT_EQ(words.find({0, 7}, u"c b\nB", false, false), (Range{2, 7}));
  EXPECT_EQ(words.find({0, 3}, u"x", false, false), (Range{3, 3}));
}

// An edit reports where it happened and how much it removed and inserted;
// the removed text only when asked for, and only as much as asked.
// Positions as an edit box counts them, each line break CR LF: "12", "",
// "345" are "12\r\n\r\n345".
TEST(SampleTextUnits, PositionsCountWithCrLfAndBack) {
  mwu::SampleText text;
  text.setText(u"12\n\n345");
  EXPECT_EQ(text.sizeWithCrLf(), 9);
  const std::pair<SampleText::Pos, SampleText::Pos> lf_crlf[] = {
      {0, 0}, {2, 2}, {3, 4}, {4, 6}, {7, 9}};
  for (const auto& [lf, crlf] : lf_crlf) {
    EXPECT_EQ(text.withCrLf(lf), crlf) << lf;
    EXPECT_EQ(text.fromCrLf(crlf), lf) << crlf;
  }
  EXPECT_EQ(text.fromCrLf(3), 2);  // between CR and LF: the line's end
  EXPECT_EQ(text.fromCrLf(5), 3);
  EXPECT_EQ(text.fromCrLf(99), 7);  // past the end
}

TEST(SampleTextChange, EditsReportWhatTheyChanged) {
  SampleText model = Make(u"12\n34");
  model.moveCursor(2, false);
  model.insert(u"5", SampleText::Merge::Typing);
  EXPECT_EQ(model.lastChange().at, 2);
  EXPECT_EQ(model.lastChange().removed, 0);
  EXPECT_EQ(model.lastChange().inserted, 1);

  model.backspace();
  EXPECT_EQ(model.lastChange().at, 2);
  EXPECT_EQ(model.lastChange().removed, 1);
  EXPECT_TRUE(model.lastChange().removedText.empty());

  model.setChangeTextLimit(2);
  model.select(0, 6);
  model.insert(u"9");
  EXPECT_EQ(model.lastChange().removed, 5);
  EXPECT_EQ(model.lastChange().removedText, u"12");

  model.undo();  // puts "12\n34" back where "9" was
  EXPECT_EQ(model.lastChange().at, 0);
  EXPECT_EQ(model.lastChange().removed, 1);
  EXPECT_EQ(model.lastChange().inserted, 5);
  EXPECT_EQ(model.lastChange().removedText, u"9");
}

// Ctrl+Backspace and Ctrl+Delete take a word, as a Windows edit box does.
TEST(SampleTextWords, DeleteAWordEitherWay) {
  SampleText model = Make(u"12 34 56\n7");
  model.moveCursor(4, false);  // inside "34"
  model.deleteWordForward();
  EXPECT_EQ(model.text(), u"12 356\n7");  // "4 " up to the next word
  model.deleteWordBackward();
  EXPECT_EQ(model.text(), u"12 56\n7");
  model.deleteWordBackward();  // from a word's start: the word before
  EXPECT_EQ(model.text(), u"56\n7");
  model.moveCursor(2, false);
  model.deleteWordForward();  // at a line's end: the line break
  EXPECT_EQ(model.text(), u"567");
  model.undo();
  EXPECT_EQ(model.text(), u"56\n7");
}

std::u16string Column(int lines, char16_t digit) {
  std::u16string text;
  for (int i = 0; i < lines; ++i) text += std::u16string(6, digit) + u'\n';
  return text;
}

// A pasted, cleared or replaced column is always undoable and redoable, and
// however often a column is replaced, undo holds at most one of them.
TEST(SampleTextUndo, BigEditsAreUndoneWithBoundedMemory) {
  constexpr int kLines = 200'000;  // 1.4 million characters: a big edit
  const std::u16string first = Column(kLines, u'1');
  SampleText model = Make(u"");
  model.insert(u"typed");
  model.selectAll();
  model.insert(first);  // the paste
  EXPECT_EQ(model.text(), first);
  model.selectAll();
  model.insert(u"");  // the clear
  EXPECT_EQ(model.text(), u"");
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(model.text(), first);
  EXPECT_TRUE(model.redo());
  EXPECT_EQ(model.text(), u"");
  model.undo();

  for (char16_t digit = u'2'; digit <= u'9'; ++digit) {
    model.selectAll();
    model.insert(Column(kLines, digit));  // a replacement
    EXPECT_LE(model.heldChars(), static_cast<SampleText::Pos>(first.size()));
  }
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(model.text(), Column(kLines, u'8'));
  EXPECT_FALSE(model.canUndo());  // the steps before the last big one are gone
  EXPECT_TRUE(model.redo());
  EXPECT_EQ(model.text(), Column(kLines, u'9'));

  // Typing after a big edit keeps it undoable, however much is typed.
  for (int i = 0; i < 3000; ++i) {
    model.moveCursor(0, false);
    model.insert(std::u16string(2000, u'x'));
  }
  while (model.undo()) {
  }
  EXPECT_EQ(model.text(), Column(kLines, u'8'));
}

// Ordinary steps are kept until the text they removed passes the budget;
// then the oldest go first, and the newest stay undoable.
TEST(SampleTextUndo, OrdinaryStepsKeepTheNewestWithinTheBudget) {
  constexpr SampleText::Pos kStep = 500'000;  // below a big edit
  constexpr int kSteps = 10;                  // 5,000,000 characters removed
  SampleText model = Make(std::u16string(kSteps * kStep, u'7'));
  for (int i = 0; i < kSteps; ++i) {
    model.select(0, kStep);
    model.insert(u"");
  }
  int undone = 0;
  while (model.undo()) ++undone;
  EXPECT_EQ(undone, SampleText::kHistoryChars / kStep);  // 8 of the 10
  EXPECT_EQ(model.size(), undone * kStep);
}

// The walk from x to a position and back, with every character 10 wide, a
// surrogate pair measured whole at its first half, and tab stops every 40.
TEST(LineWalk, TurnsXIntoPositionsAndBack) {
  const SampleText model = Make(u"abc\n\U0001F600d\n1\t2\t\t3");
  auto advance = [&](SampleText::Pos p, int x) {
    const char16_t c = model.text()[static_cast<std::size_t>(p)];
    if (c == u'\t') return mwu::TabAdvance(x, 40);
    return (c & 0xFC00) == 0xDC00 ? 0 : 10;
  };
  mwu::LineWalk<int> walk;
  EXPECT_EQ(walk.xAt(model, 2, advance), 20);
  EXPECT_EQ(walk.xAt(model, 3, advance), 30);  // goes on from the last position
  EXPECT_EQ(walk.positionAtX(model, 0, 14, advance), 1);
  EXPECT_EQ(walk.positionAtX(model, 0, 16, advance), 2);
  EXPECT_EQ(walk.positionAtX(model, 0, 999, advance), 3);
  EXPECT_EQ(walk.xAt(model, 7, advance), 20);
  // Never between the halves of a pair.
  EXPECT_EQ(walk.positionAtX(model, 1, 4, advance), 4);
  EXPECT_EQ(walk.positionAtX(model, 1, 6, advance), 6);
  // A tab reaches to the next stop: "1" 0-10, tab 10-40, "2" 40-50, tabs
  // 50-80 and 80-120, "3" from 120.
  walk.forget();
  EXPECT_EQ(walk.xAt(model, 10, advance), 40);
  EXPECT_EQ(walk.xAt(model, 13, advance), 120);
  EXPECT_EQ(walk.positionAtX(model, 2, 30, advance), 10);
  EXPECT_EQ(walk.positionAtX(model, 2, 99, advance), 12);
  EXPECT_EQ(mwu::TabAdvance(0, 40), 40);
  EXPECT_EQ(mwu::TabAdvance(39.5, 40.0), 0.5);
}

}  // namespace
