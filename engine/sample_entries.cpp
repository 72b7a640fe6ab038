#include "engine/sample_entries.h"

#include <string>

#include "engine/number_text.h"

namespace mwu {

long long AddSampleEntries(std::string_view sample, std::string_view suffix, EntryList& entries) {
  long long count = 0;
  ForEachSampleLine(sample, [&](std::string_view line) {
    entries.push_back(line, suffix);
    ++count;
  });
  return count;
}

std::vector<double> ReadSampleNumbers(std::string_view sample) {
  std::vector<double> numbers;
  numbers.reserve(static_cast<std::size_t>(CountSampleEntries(sample)));
  ForEachSampleLine(sample, [&](std::string_view line) { numbers.push_back(ReadNumber(line)); });
  return numbers;
}

long long CountSampleEntries(std::string_view sample) {
  long long count = 0;
  ForEachSampleLine(sample, [&](std::string_view /*line*/) { ++count; });
  return count;
}

}  // namespace mwu
