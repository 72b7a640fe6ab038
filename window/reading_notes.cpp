/*
 * Turns how the test read each typed line into the words the window shows. ReadingNote builds one
 * list row's note from a LineReading, and FindUnreadValues builds the summary of a whole test from
 * a TestResult. Both quote typed text through Quoted, so a row's note and the summary show a value
 * the same way. Both write numbers through ReadValue, so infinities read as words.
 */
#include "window/reading_notes.h"

#include <cmath>
#include <string>

#include "engine/number_text.h"
#include "window/display.h"
#include "window/figures.h"

namespace mwu::form {

namespace {

// A value text as a note quotes it: without blanks at its ends, control
// characters as their visible pictures (a tab as U+2409), at most 24
// characters.
std::string Quoted(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // Only blanks and tabs are trimmed before counting; any other control character is kept and
  // shown as its picture.
  constexpr std::size_t kShownCharacters = 24;
  std::string out = "\"";
  std::size_t characters = 0;
  for (const char byte : value) {
    const auto c = static_cast<unsigned char>(byte);
    // A byte starts a character unless its top two bits are 10, which marks a UTF-8 continuation
    // byte, so only lead bytes are counted. With 30 ASCII characters, the 25th adds the ellipsis
    // and the loop stops: 24 characters are shown.
    if ((c & 0xC0) != 0x80 && ++characters > kShownCharacters) {
      out += "\u2026";
      break;
    }
    if (c < 0x20) {
      out += "\xE2\x90";  // U+2400 + c, the control picture
      // Tab, 0x09, becomes the bytes E2 90 89.
      out += static_cast<char>(0x80 + c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string ReadValue(double number) {
  // Infinite values are spelled out instead of going to Figure.
  if (std::isinf(number)) return number > 0 ? "infinity" : "minus infinity";
  return Figure(number);
}

std::string Plural(long long n, const char* one, const char* many) {
  // Only exactly 1 takes the singular: 0 gives "0 values".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string ReadingNote(const LineReading& reading) {
  using Kind = Reading::Kind;
  // Returns before the "Read as" text is built.
  if (reading.kind == Kind::AsTyped) return {};
  const std::string read = "Read as " + ReadValue(reading.value) + ": ";
  switch (reading.kind) {
    case Kind::Empty:
      return read + "the line is empty";
    case Kind::NoNumber:
      return read + "no number in " + Quoted(reading.text);
    case Kind::TextAfter:
      return read + Quoted(reading.unread) + " after the number was not read";
    case Kind::BlanksInside: {
      const int both = reading.blanksInside + reading.tabsInside;
      // For example, 2 blanks and no tab give "the blanks inside the number were ignored". One
      // blank and one tab give "blanks and tabs ... were".
      const char* what = reading.tabsInside == 0     ? (both == 1 ? "blank" : "blanks")
                         : reading.blanksInside == 0 ? (both == 1 ? "tab" : "tabs")
                                                     : "blanks and tabs";
      return read + "the " + what + " inside the number " + (both == 1 ? "was" : "were") +
             " ignored";
    }
    case Kind::TooLarge:
      return read + "too large for a number";
    // Every kind not named above is reported as too small.
    default:
      return read + "too small for a number";
  }
}

// Copies the counts and empty flags, and leaves the summary empty when nothing was unread. It
// lists the lines the result kept in firstUnread, then the rest as a count. For example, 5 unread
// with 3 kept ends ", and 2 more".
UnreadValues FindUnreadValues(const TestResult& result) {
  UnreadValues unread;
  unread.countA = result.unreadA;
  unread.countB = result.unreadB;
  unread.emptyA = result.blankA;
  unread.emptyB = result.blankB;
  const long long total = unread.countA + unread.countB;
  if (total == 0) return unread;
  unread.summary = Plural(total, "value", "values") + " not read as typed: ";
  for (std::size_t i = 0; i < result.firstUnread.size(); ++i) {
    const UnreadLine& line = result.firstUnread[i];
    // An empty line has nothing to quote, so it is called "empty".
    const bool empty = line.kind == Reading::Kind::Empty;
    unread.summary += (i ? ", " : "") + std::string("sample ") + line.sample + " line " +
                      std::to_string(line.line) + " (" + (empty ? "empty" : Quoted(line.text)) +
                      ", read as " + ReadValue(line.value) + ")";
  }
  const auto listed = static_cast<long long>(result.firstUnread.size());
  if (total > listed) unread.summary += ", and " + std::to_string(total - listed) + " more";
  unread.noNumber = result.noNumberLines;
  // The first three kinds named, unquoted and as short as a note quotes
  // them; a fourth kept says there are more.
  constexpr std::size_t kNamed = 3;
  for (std::size_t i = 0; i < result.noNumberTexts.size(); ++i) {
    const std::string& text = result.noNumberTexts[i];
    if (i > 0) unread.noNumberKinds += ", ";
    // The separator is added before the check, so four texts give "a, b, c, …".
    if (i == kNamed) {
      unread.noNumberKinds += "\u2026";
      break;
    }
    if (text.empty()) {
      unread.noNumberKinds += "blank";
    } else {
      const std::string quoted = Quoted(text);
      // Quoted always adds both quote marks, so starting at 1 and taking size minus 2 drops just
      // those. An ellipsis it added stays.
      unread.noNumberKinds.append(quoted, 1, quoted.size() - 2);
    }
  }
  return unread;
}

}  // namespace mwu::form
