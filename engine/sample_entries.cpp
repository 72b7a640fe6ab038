/*
 * Both functions split the sample with ForEachSampleLine, so CountSampleEntries gives the number
 * of entries AddSampleEntries appends for the same text.
 */
#include "engine/sample_entries.h"

#include <string>

namespace mwu {

long long AddSampleEntries(std::string_view sample, std::string_view suffix, EntryList& entries) {
  long long count = 0;
  ForEachSampleLine(sample, [&](std::string_view line) {
    entries.push_back(line, suffix);
    ++count;
  });
  return count;
}

long long CountSampleEntries(std::string_view sample) {
  long long count = 0;
  ForEachSampleLine(sample, [&](std::string_view /*line*/) { ++count; });
  return count;
}

}  // namespace mwu
