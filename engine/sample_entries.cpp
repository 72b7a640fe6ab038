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
  while (start < sample.size()) {
    std::size_t end = sample.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      add(sample.substr(start));
      break;
    }
    add(sample.substr(start, end - start));
    start = end + 1;
    if (sample[end] == '\r' && start < sample.size() && sample[start] == '\n') ++start;
  }
  return count;
}

}  // namespace mwu
