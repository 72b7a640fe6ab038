#include "engine/sample_entries.h"

#include <string>

#include "engine/number_text.h"

namespace mwu {

namespace {

// Calls `line` with every line of `sample`, split as its entries are made.
template <typename Line>
void ForEachLine(std::string_view sample, Line line) {
  std::size_t start = 0;
  const std::size_t size = sample.size();
  while (start < size) {
    std::size_t end = start;
    while (end < size && sample[end] != '\r' && sample[end] != '\n') ++end;
    line(sample.substr(start, end - start));
    if (end == size) break;
    start = end + 1;
    if (sample[end] == '\r' && start < size && sample[start] == '\n') ++start;
  }
}

}  // namespace

long long AddSampleEntries(std::string_view sample, std::string_view suffix, EntryList& entries) {
  long long count = 0;
  ForEachLine(sample, [&](std::string_view line) {
    entries.push_back(line, suffix);
    ++count;
  });
  return count;
}

std::vector<double> ReadSampleNumbers(std::string_view sample) {
  std::vector<double> numbers;
  numbers.reserve(static_cast<std::size_t>(CountSampleEntries(sample)));
  ForEachLine(sample, [&](std::string_view line) { numbers.push_back(ReadNumber(line)); });
  return numbers;
}

long long CountSampleEntries(std::string_view sample) {
  long long count = 0;
  ForEachLine(sample, [&](std::string_view /*line*/) { ++count; });
  return count;
}

}  // namespace mwu
