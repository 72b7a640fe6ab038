#include "engine/sample_entries.h"

#include <string>

namespace mwu {

long long AddSampleEntries(std::string_view sample, std::string_view suffix, EntryList& entries) {
  long long count = 0;
  auto add = [&](std::string_view line) {
    std::string entry;
    entry.reserve(line.size() + suffix.size());
    entry.append(line).append(suffix);
    entries.push_back(std::move(entry));
    ++count;
  };
  std::size_t start = 0;
  const std::size_t size = sample.size();
  while (start < size) {
    std::size_t end = start;
    while (end < size && sample[end] != '\r' && sample[end] != '\n') ++end;
    add(sample.substr(start, end - start));
    if (end == size) break;
    start = end + 1;
    if (sample[end] == '\r' && start < size && sample[start] == '\n') ++start;
  }
  return count;
}

}  // namespace mwu
