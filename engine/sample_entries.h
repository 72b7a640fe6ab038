#ifndef MWU_ENGINE_SAMPLE_ENTRIES_H
#define MWU_ENGINE_SAMPLE_ENTRIES_H

#include <string_view>

#include "engine/entry_list.h"

namespace mwu {

// Appends one entry to `entries` for every line of `sample`: the line exactly
// as typed (blanks kept, nothing trimmed or validated) followed by `suffix`.
// Lines end at CR LF, at a lone CR and at a lone LF; a line break at the very
// end of the text adds no entry, but an empty line before it does (its number
// reads as 0). Never removes or reorders entries; returns how many it added.
long long AddSampleEntries(std::string_view sample, std::string_view suffix, EntryList& entries);

// Calls `line` with the text of every line of `sample`, split as
// AddSampleEntries splits it into entries.
template <typename Line>
void ForEachSampleLine(std::string_view sample, Line line) {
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

// How many entries AddSampleEntries would add for `sample`.
[[nodiscard]] long long CountSampleEntries(std::string_view sample);

}  // namespace mwu

#endif  // MWU_ENGINE_SAMPLE_ENTRIES_H
