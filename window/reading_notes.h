#ifndef MWU_WINDOW_READING_NOTES_H
#define MWU_WINDOW_READING_NOTES_H

// What the window says of values that were not read as the user typed them:
// a list row's note and the summary of a whole test.

#include <string>
#include <string_view>

#include "engine/u_test.h"

namespace mwu::form {

// What a list row says of a value that was not read as typed, from how the
// test read it, beginning "Read as" and the number as FormatNumber writes it
// without its sign blank: "Read as 1: \",5\" after the number was not read",
// "Read as 0: the line is empty". Empty for a value read as typed.
std::string ReadingNote(const LineReading& reading);

// The values of the two samples that were not read as typed, as the test's
// one reading of the texts found them.
struct UnreadValues {
  long long countA = 0;
  long long countB = 0;
  bool emptyA = true;  // no line holds anything but blanks and tabs
  bool emptyB = true;
  // "3 values not read as typed: sample A line 4 (\"1,5\", read as 1), ...",
  // the first few with 1-based line numbers; empty when there are none.
  std::string summary;
  // Of those, the lines that hold no number and were ranked as 0, and how
  // they read: "NA, blank" (the first few different ones).
  long long noNumber = 0;
  std::string noNumberKinds;
};
UnreadValues FindUnreadValues(const TestResult& result);

}  // namespace mwu::form

#endif  // MWU_WINDOW_READING_NOTES_H
