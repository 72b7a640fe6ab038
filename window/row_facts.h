#ifndef MWU_WINDOW_ROW_FACTS_H
#define MWU_WINDOW_ROW_FACTS_H

// What the test's reading found of each row of a list, as the rows were
// made: which sample a row's value is of, where the values not read as typed
// stand and how each was read. Nothing is read back from a row's text.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/u_test.h"
#include "window/plot.h"

namespace mwu::form {

struct RowFacts {
  std::vector<MisreadRow> misread;  // ascending by row
  std::shared_ptr<const std::vector<LineReading>> readings;
  // The sample of every row: 'A' or 'B' for a sample's own list; for the
  // combined list (0), `inA` row by row.
  char sample = 0;
  std::shared_ptr<const std::vector<bool>> inA;
  // Both samples' values as read, ascending, the rows' values among them.
  std::shared_ptr<const plot::Samples> samples;

  // How the value of `row` was read; none for a value read as typed.
  [[nodiscard]] const LineReading* readingOf(std::size_t row) const {
    const auto at = std::lower_bound(misread.begin(), misread.end(), row,
                                     [](const MisreadRow& m, std::size_t r) { return m.row < r; });
    if (at == misread.end() || at->row != row || !readings) return nullptr;
    return &(*readings)[at->reading];
  }
};

}  // namespace mwu::form

#endif  // MWU_WINDOW_ROW_FACTS_H
