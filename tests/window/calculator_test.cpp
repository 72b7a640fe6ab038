// The calculator behind both windows, without a toolkit: each step and what
// every control then shows, the commands it enables, its menus and what it
// puts on the clipboard.

#include "window/calculator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/progress.h"

namespace {

namespace form = mwu::form;

std::u16string Column(int from, int to) {
  std::u16string text;
  for (int v = from; v <= to; ++v) {
    for (const char c : std::to_string(v)) text += static_cast<char16_t>(c);
    text += u'\n';
  }
  return text;
}

// What the result boxes show, Text3 to Text10.
std::vector<std::string> Boxes(const form::Presentation& p) {
  std::vector<std::string> shown;
  for (const char* box :
       {"Text3", "Text4", "Text5", "Text6", "Text7", "Text8", "Text9", "Text10"}) {
    shown.push_back(p[form::IndexOf(box)].text);
  }
  return shown;
}

// A run of steps, as a user takes them, and what the window shows after
// each: the typical run, a paste that ran out of memory (the results stay,
// the message above the verdict), and a COMPUTE of two empty boxes.
TEST(Calculator, EachStepShowsWhatItShould) {
  form::Calculator calculator("On this platform, more is possible.");
  const form::Presentation opening = calculator.opening();
  EXPECT_EQ(Boxes(opening), std::vector<std::string>(8));
  EXPECT_EQ(opening[form::kCompute].text, "COMPUTE");
  EXPECT_FALSE(calculator.hasResults());
  EXPECT_TRUE(calculator.results().text.empty());

  // The text as the boxes hold it, LF after each line, straight to the engine.
  const form::Presentation typical = calculator.compute(Column(1, 20), Column(21, 40), 40);
  const std::string verdict =
      "Standard Normal Deviate = -5.41\n This is significant at the P<=0.05\n"
      "Exact P < 0.0001, two-sided";
  EXPECT_EQ(Boxes(typical),
            (std::vector<std::string>{" 20", " 20", " 210", " 610", " 400", " 0", " 0", verdict}));
  EXPECT_EQ(typical.rows[0].size(), 40U);
  EXPECT_EQ(typical.rows[0][0], "1 : A :  1");
  EXPECT_FALSE(typical.keepRows);
  EXPECT_TRUE(calculator.hasResults());
  EXPECT_NE(calculator.plot(), nullptr);
  EXPECT_EQ(calculator.announced(), typical.announcement);
  const form::Clip results = calculator.results();
  EXPECT_EQ(results.text.substr(0, 40), "Mann-Whitney U test\tSample A\tSample B\nCo");
  EXPECT_EQ(results.html.substr(0, 8), "<table>\n");

  const std::string pasteMessage =
      "Not enough memory to paste 200,000 lines into sample B. The box holds what it held "
      "before. On this platform, more is possible.";
  const form::Presentation paste = calculator.editFailed('B', 200'000);
  std::vector<std::string> kept = Boxes(typical);
  kept.back() = pasteMessage + "\n\n" + verdict;
  EXPECT_EQ(Boxes(paste), kept);
  EXPECT_TRUE(paste.keepRows);
  EXPECT_EQ(paste.announcement, pasteMessage);
  EXPECT_EQ(paste[form::kVerdict].note, typical[form::kVerdict].note);
  EXPECT_TRUE(calculator.hasResults());
  // A second failure shows the COMPUTE's verdict below it, not the first
  // message.
  EXPECT_EQ(calculator.editFailed('A', 0)[form::kVerdict].text,
            "Not enough memory for this edit of sample A. The box holds what it held before. On "
            "this platform, more is possible.\n\n" +
                verdict);
  EXPECT_EQ(calculator.editFailed('A', -1).announcement.substr(0, 42),
            "Not enough memory to paste into sample A. ");

  const form::Presentation empty = calculator.compute(u"", u"", 0);
  const std::string emptyVerdict = "Consult a Statistical Table\nSamples A and B are empty";
  EXPECT_EQ(Boxes(empty),
            (std::vector<std::string>{" 0", " 0", " 0", " 0", " 0", " 0", " 0", emptyVerdict}));
  EXPECT_TRUE(empty.rows[0].empty());
}

// Menus: every entry with its shortcut, enabled where it can act.
TEST(Calculator, MenusSayWhatCanBeDoneNow) {
  form::Calculator calculator;
  auto shown = [](const std::vector<form::MenuEntry>& menu) {
    std::vector<std::string> entries;
    entries.reserve(menu.size());
    for (const form::MenuEntry& e : menu) {
      entries.push_back(e.label == nullptr ? "-"
                                           : std::string(e.label) + " " + e.shortcut +
                                                 (e.enabled ? "" : " (off)"));
    }
    return entries;
  };
  EXPECT_EQ(shown(calculator.resultBoxMenu(false, true, false, true)),
            (std::vector<std::string>{"&Undo Ctrl+Z (off)", "-", "Cu&t Ctrl+X", "&Copy Ctrl+C",
                                      "&Paste Ctrl+V (off)", "&Delete Del", "-",
                                      "Select &All Ctrl+A", "-", "Copy &Results Ctrl+Shift+C (off)",
                                      "Show &Plot Ctrl+Shift+P (off)"}));
  calculator.compute(u"1\n2\n", u"3\n", 3);
  const auto after = shown(calculator.resultBoxMenu(true, false, true, true));
  EXPECT_EQ(after.front(), "&Undo Ctrl+Z");
  EXPECT_EQ(after.back(), "Show &Plot Ctrl+Shift+P");
  EXPECT_EQ(shown(form::ListMenu(false, true)),
            (std::vector<std::string>{"&Copy Ctrl+C (off)", "Select &All Ctrl+A"}));
}

// The box's UTF-16 becomes the engine's UTF-8 in one pass: a pair of
// surrogates is one character, a lone half is U+FFFD.
TEST(Calculator, TextReachesTheEngineAsUtf8) {
  EXPECT_EQ(form::Utf8(u"1.5\n\u00e9\u20ac\U0001F600\n"),
            "1.5\n\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n");
  EXPECT_EQ(form::Utf8(std::u16string(1, char16_t(0xD800)) + u"7"),
            "\xEF\xBF\xBD"
            "7");
  EXPECT_EQ(form::Utf8(u""), "");
}

// A front-end that hands the texts on as UTF-8 (the browser's, to its
// worker) sees what one that hands them as UTF-16 sees.
TEST(Calculator, ComputeFromUtf8ShowsTheSame) {
  const std::u16string a = u"0.7\n-1.6\n-0.2\n-1.2\nNA\n3.4\n3.7\n0.8\n0,0\n2.0";
  const std::u16string b = u"1.9\n0.8\n1.1\n0.1\n-0.1\n4.4\n5.5\n1.6\n4.6\n3.4";
  form::Calculator fromUtf16;
  form::Calculator fromUtf8;
  const form::Presentation p16 = fromUtf16.compute(a, b, 20);
  const form::Presentation p8 = fromUtf8.computeUtf8(form::Utf8(a), form::Utf8(b), 20);
  for (std::size_t i = 0; i < form::kControlCount; ++i) {
    EXPECT_EQ(p16[i].text, p8[i].text) << form::kControls[i].name;
    EXPECT_EQ(p16[i].note, p8[i].note) << form::kControls[i].name;
  }
  EXPECT_EQ(p16.rows, p8.rows);
  EXPECT_EQ(fromUtf16.results().text, fromUtf8.results().text);
}

// What a COMPUTE that runs beside the window says as it runs and when the
// user stops it.
TEST(Calculator, ProgressAndStopAreWorded) {
  EXPECT_EQ(form::ComputingText(2000000, 1.24),
            "Computing with 2,000,000 values (1.2 s). Escape stops it.");
  EXPECT_EQ(form::ComputingText(1, 0), "Computing with 1 value (0.0 s). Escape stops it.");
  EXPECT_EQ(form::CancelledText(2000000, true),
            "COMPUTE with 2,000,000 values was stopped. The results shown are those of the "
            "COMPUTE before.");
  EXPECT_EQ(form::CancelledText(3, false),
            "COMPUTE with 3 values was stopped. There are no results.");
}

// Copied rows: whole entries in list order, and the same as a table.
TEST(Calculator, CopiedRowsAreLinesAndATable) {
  form::Calculator calculator;
  const form::Presentation p = calculator.compute(u"1\n3\n", u"2\n", 3);
  const form::Clip clip = form::CopiedRows(p.rows[0], p.facts[0], {{2, 2}, {0, 0}});
  EXPECT_EQ(clip.text, "1 : A :  1\n3 : A :  3");
  EXPECT_NE(clip.html.find("<tr><td>3</td><td>A</td><td>3</td></tr>"), std::string::npos);
}

}  // namespace
