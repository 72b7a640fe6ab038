/*
 * Calculator turns the sample texts into UTF-8, runs the engine's test and keeps what the window
 * shows in `shown_`, with the last verdict text in `verdict_`. Both COMPUTE entry points go
 * through computeWith, which clears that state first and switches to computeRanOutOfMemory when
 * std::bad_alloc is thrown. editFailed rebuilds the display from `shown_` without running the test
 * again. The menu builders return fixed lists whose enabled flags come from the caller.
 */
#include "window/calculator.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/u_test.h"
#include "window/failures.h"

namespace mwu::form {

std::string Utf8(std::u16string_view text) {
  // Columns of numbers are ASCII: found in one pass without a branch, and
  // narrowed in another.
  char16_t all = 0;
  // The OR of all code units stays below 0x80 only when every unit does.
  for (const char16_t c : text) all |= c;
  if (all < 0x80) {
    std::string out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(),
                   [](char16_t c) { return static_cast<char>(c); });
    return out;
  }
  // Otherwise sized once for the most it can take (a pair of surrogates
  // takes four bytes, not six), then cut to what it took.
  std::size_t most = 0;
  // A lone surrogate is counted as 3 bytes, which is exactly what U+FFFD takes.
  for (const char16_t c : text) most += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  std::string out(most, '\0');
  char* at = out.data();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      *at++ = static_cast<char>(c);
      continue;
    }
    // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *at++ = static_cast<char>(0xC0 | (c >> 6));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *at++ = static_cast<char>(0xE0 | (c >> 12));
      *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *at++ = static_cast<char>(0xF0 | (c >> 18));
      *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // Cuts off the unused bytes of the estimate, since a surrogate pair was counted as 6 bytes but
  // wrote 4.
  out.resize(static_cast<std::size_t>(at - out.data()));
  return out;
}

Clip CopiedRows(const EntryList& entries, const RowFacts& facts, std::vector<RowRange> ranges) {
  Clip clip;
  clip.text = JoinedRows(entries, ranges, "\n");
  // This must come after JoinedRows, because `ranges` is moved away here.
  clip.html = RowsTable(entries, facts, std::move(ranges));
  return clip;
}

// Copy is enabled by a selection, and Select All by the list having any rows.
std::vector<MenuEntry> ListMenu(bool selected, bool hasRows) {
  return {{"&Copy", Command::Copy, "Ctrl+C", selected},
          {"Select &All", Command::SelectAll, "Ctrl+A", hasRows}};
}

// The calculator starts with what opening() returns, so hasResults() is false until a COMPUTE.
Calculator::Calculator(std::string outOfMemoryNote)
    : outOfMemoryNote_(std::move(outOfMemoryNote)), shown_(EmptyPresentation()) {}

Presentation Calculator::keep(Presentation p) {
  // Only these four fields go into `shown_`; anything else in `p` reaches the caller alone.
  shown_.controls = p.controls;
  shown_.report = p.report;
  shown_.announcement = p.announcement;
  shown_.plot = p.plot;
  return p;
}

Presentation Calculator::compute(std::u16string_view sampleA, std::u16string_view sampleB,
                                 long long values) {
  // The conversion runs inside the lambda, so running out of memory while converting is also
  // caught in computeWith.
  return computeWith([&] { return ComputeTest(Utf8(sampleA), Utf8(sampleB)); }, values);
}

Presentation Calculator::computeUtf8(std::string_view sampleA, std::string_view sampleB,
                                     long long values) {
  return computeWith([&] { return ComputeTest(sampleA, sampleB); }, values);
}

template <typename Run>
Presentation Calculator::computeWith(Run run, long long values) {
  try {
    // The old results go first: their memory may be needed for the new.
    shown_ = EmptyPresentation();
    verdict_.clear();
    Presentation p = PresentationOf(run());
    // This is kept so that editFailed can show the verdict below its message.
    verdict_ = p.controls[kVerdict].text;
    return keep(std::move(p));
  } catch (const std::bad_alloc&) {
    // `shown_` is already empty here, so no stale results survive the failure.
    return computeRanOutOfMemory(values);
  }
}

std::string Calculator::withNote(std::string message) const {
  // An empty note adds nothing, not even the space.
  if (!outOfMemoryNote_.empty()) message.append(" ").append(outOfMemoryNote_);
  return message;
}

Presentation Calculator::computeRanOutOfMemory(long long values) {
  std::string message = withNote(ComputeOutOfMemoryText(values));
  // With no verdict kept, a later editFailed shows only its own message.
  verdict_.clear();
  Presentation p = EmptyPresentation();
  p.controls[kVerdict].text = message;
  p.announcement = std::move(message);
  return keep(std::move(p));
}

Presentation Calculator::editFailed(char sample, long long pastedLines) {
  std::string message = withNote(EditOutOfMemoryText(sample, pastedLines));
  // Nothing changed: what was shown stays, the message above the verdict.
  Presentation p = shown_;
  p.keepRows = true;
  p.controls[kVerdict].text = VerdictAfterFailure(message, verdict_);
  p.announcement = std::move(message);
  return keep(std::move(p));
}

Clip Calculator::results() const {
  // The report is empty before any COMPUTE and after one that ran out of memory, so both texts
  // come back empty.
  if (shown_.report.empty()) return {};
  return {ReportText(shown_.report), ReportHtml(shown_.report)};
}

std::vector<MenuEntry> ResultBoxMenu(bool canUndo, bool selected, bool clipboardHasText,
                                     bool hasText, bool results) {
  // The entries with a null label are separators, splitting the box's edits, Select All, and the
  // two results commands.
  return {
      {"&Undo", Command::Undo, "Ctrl+Z", canUndo},
      {nullptr, Command::Undo, nullptr, false},
      {"Cu&t", Command::Cut, "Ctrl+X", selected},
      {"&Copy", Command::Copy, "Ctrl+C", selected},
      {"&Paste", Command::Paste, "Ctrl+V", clipboardHasText},
      {"&Delete", Command::Delete, "Del", selected},
      {nullptr, Command::Undo, nullptr, false},
      {"Select &All", Command::SelectAll, "Ctrl+A", hasText},
      {nullptr, Command::Undo, nullptr, false},
      {"Copy &Results", Command::CopyResults, "Ctrl+Shift+C", results},
      {"Show &Plot", Command::ShowPlot, "Ctrl+Shift+P", results},
  };
}

}  // namespace mwu::form
