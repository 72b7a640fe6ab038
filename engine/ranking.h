#ifndef MWU_ENGINE_RANKING_H
#define MWU_ENGINE_RANKING_H

#include <cstdint>
#include <span>
#include <vector>

#include "engine/entry_list.h"

namespace mwu {

// Sorts `entries` in ascending order of their numbers (ReadNumber of each
// whole entry) and returns those numbers in the new order.
//
// The order is exactly the one of the classic exchange sort that keeps the
// smallest number seen so far at position i and swaps every strictly smaller
// entry j > i into it. That sort is not stable: "2 A, 1 A, 2 B, 1 B" ends as
// "1 A, 1 B, 2 B, 2 A", and the lists show tied entries in that order.
//
// The exchange sort's result is computed without running it, in
// O(N log N): entries arrive in list order into one queue per distinct
// number; each arrival turns every non-empty queue of a larger number by one
// (its first entry goes to its end) and then joins the end of its own queue.
// The queues, in ascending order, are the sorted list. Every number is read
// once.
std::vector<double> SortEntries(EntryList& entries);

// The order SortEntries puts entries with the numbers `keys` in: order[k] is
// the index of the key that ends at position k. Index is std::uint32_t (for
// fewer than 2^32 keys) or std::uint64_t.
template <typename Index>
std::vector<Index> ExchangeSortOrder(std::span<const double> keys);
extern template std::vector<std::uint32_t> ExchangeSortOrder(std::span<const double> keys);
extern template std::vector<std::uint64_t> ExchangeSortOrder(std::span<const double> keys);

// The rank a run of equal numbers shares, doubled so that it is whole: the
// run takes the positions first to last (from 0) of a sorted list, and its
// rank is the average of first + 1 .. last + 1.
[[nodiscard]] constexpr long long DoubledRank(std::size_t first, std::size_t last) {
  return static_cast<long long>(first) + static_cast<long long>(last) + 2;
}

// Appends " : " and the rank (FormatNumber of it) to every entry of a sorted
// list. `numbers` holds the entries' numbers in the same order (as SortEntries
// returns them). A run of equal numbers (compared as doubles, so 1 and 1.0
// tie) shares the average of the ranks it occupies, always a whole or half
// number.
void RankEntries(EntryList& entries, std::span<const double> numbers);

}  // namespace mwu

#endif  // MWU_ENGINE_RANKING_H
