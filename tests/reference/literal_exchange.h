#ifndef MWU_TESTS_REFERENCE_LITERAL_EXCHANGE_H
#define MWU_TESTS_REFERENCE_LITERAL_EXCHANGE_H

// The exchange sort and the run-walking ranking written step by step, as the
// program's sort order is defined: every comparison reads the number from the
// entry text again. Quadratic; for checking the engine on small inputs only.

#include <string>
#include <vector>

#include "engine/u_test.h"

namespace mwu::reference {

// Entries as strings of their own, as the steps move and extend them.
using Entries = std::vector<std::string>;

inline void LiteralSortEntries(Entries& list) {
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    double key = ReadNumber(list[i]);
    std::string saved = list[i];
    for (std::size_t j = i + 1; j < n; ++j) {
      if (ReadNumber(list[j]) < key) {
        list[i] = list[j];
        key = ReadNumber(list[i]);
        list[j] = saved;
        saved = list[i];
      }
    }
  }
}

inline void LiteralRankEntries(Entries& list) {
  const std::size_t n = list.size();
  bool in_run = false;
  std::size_t first = 0;
  std::size_t last = 0;
  double sum = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const bool same = k + 1 < n && ReadNumber(list[k + 1]) == ReadNumber(list[k]);
    if (!in_run && same) {
      in_run = true;
      first = k;
    } else if (in_run && !same) {
      last = k;
      in_run = false;
      for (std::size_t m = first; m <= last; ++m) sum += static_cast<double>(m + 1);
      const double average = sum / static_cast<double>(last - first + 1);
      for (std::size_t m = first; m <= last; ++m) list[m] += " : " + FormatNumber(average);
      first = last = 0;
      sum = 0;
    } else if (!in_run && !same) {
      list[k] += " : " + FormatNumber(static_cast<double>(k + 1));
    }
  }
}

// The combined list as the literal steps rank it.
inline EntryList LiteralCombined(std::string_view sampleA, std::string_view sampleB) {
  EntryList added;
  (void)AddSampleEntries(sampleA, " : A", added);
  (void)AddSampleEntries(sampleB, " : B", added);
  Entries list(added.begin(), added.end());
  LiteralSortEntries(list);
  LiteralRankEntries(list);
  return {list.begin(), list.end()};
}

}  // namespace mwu::reference

#endif  // MWU_TESTS_REFERENCE_LITERAL_EXCHANGE_H
