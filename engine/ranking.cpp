#include "engine/ranking.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <string>

#include "engine/number_text.h"

namespace mwu {
namespace {

// A Fenwick tree over `size` counters stored in data[1..size].
template <typename Index>
class FenwickView {
 public:
  FenwickView(Index* data, Index size) : data_(data), size_(size) {}

  void increment(Index index) {  // 0-based
    for (Index i = index + 1; i <= size_; i += i & (~i + 1)) ++data_[i];
  }
  void decrement(Index index) {
    for (Index i = index + 1; i <= size_; i += i & (~i + 1)) --data_[i];
  }
  // Sum of the counters before `index`.
  [[nodiscard]] Index prefixBefore(Index index) const {
    Index sum = 0;
    for (Index i = index; i > 0; i -= i & (~i + 1)) sum += data_[i];
    return sum;
  }
  // The 0-based index of the counter that holds the (k+1)-th unit.
  [[nodiscard]] Index findKth(Index k) const {
    Index pos = 0;
    for (Index step = std::bit_floor(size_); step > 0; step >>= 1) {
      if (pos + step <= size_ && data_[pos + step] <= k) {
        pos += step;
        k -= data_[pos];
      }
    }
    return pos;
  }
  // Sets every counter to 1.
  void fillOnes() {
    for (Index i = 1; i <= size_; ++i) data_[i] = i & (~i + 1);
  }

 private:
  Index* data_;
  Index size_;
};

// An open-addressing hash from a number to the order in which it was first
// seen. Equal doubles are the same number: 0 and -0 too.
template <typename Index>
class DistinctNumbers {
 public:
  static constexpr Index kNone = std::numeric_limits<Index>::max();

  // The id of `key`, given a new one when it is first seen.
  Index idOf(double key) {
    const std::uint64_t bits = bitsOf(key);
    std::size_t at = find(bits);
    if (ids_[at] == kNone) {
      if (2 * (values_.size() + 1) > ids_.size()) {  // keep the table half empty
        grow();
        at = find(bits);
      }
      bits_[at] = bits;
      ids_[at] = static_cast<Index>(values_.size());
      values_.push_back(key == 0.0 ? 0.0 : key);
    }
    return ids_[at];
  }
  // The id of a number that was seen.
  [[nodiscard]] Index known(double key) const { return ids_[find(bitsOf(key))]; }
  [[nodiscard]] const std::vector<double>& values() const { return values_; }

 private:
  static std::uint64_t bitsOf(double key) {
    return std::bit_cast<std::uint64_t>(key == 0.0 ? 0.0 : key);
  }

  // The slot that holds `bits`, or the empty slot where it belongs. Ids and
  // patterns are kept apart: a probe mostly reads only the smaller id array.
  [[nodiscard]] std::size_t find(std::uint64_t bits) const {
    // splitmix64's finaliser: every bit of a double's pattern reaches the slot.
    std::uint64_t h = bits;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
    const std::size_t mask = ids_.size() - 1;
    std::size_t at = static_cast<std::size_t>(h ^ (h >> 31)) & mask;
    while (ids_[at] != kNone && bits_[at] != bits) at = (at + 1) & mask;
    return at;
  }

  void grow() {
    std::vector<std::uint64_t> oldBits(bits_.size() * 2);
    std::vector<Index> oldIds(ids_.size() * 2, kNone);
    oldBits.swap(bits_);
    oldIds.swap(ids_);
    for (std::size_t s = 0; s < oldIds.size(); ++s) {
      if (oldIds[s] == kNone) continue;
      const std::size_t at = find(oldBits[s]);
      bits_[at] = oldBits[s];
      ids_[at] = oldIds[s];
    }
  }

  std::vector<std::uint64_t> bits_ = std::vector<std::uint64_t>(64);
  std::vector<Index> ids_ = std::vector<Index>(64, kNone);
  std::vector<double> values_;
};

// Numbers the distinct values of `keys` 0, 1, ... in ascending order and
// returns each key's number. The hash finds the distinct values in one pass,
// so only they are sorted.
template <typename Index>
std::vector<Index> DistinctRanks(std::span<const double> keys, Index& distinctCount) {
  DistinctNumbers<Index> numbers;
  std::vector<Index> ids(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) ids[i] = numbers.idOf(keys[i]);

  // Data often arrives sorted; a descending column needs only reversing.
  std::vector<double> ascending = numbers.values();
  if (std::is_sorted(ascending.rbegin(), ascending.rend())) {
    std::reverse(ascending.begin(), ascending.end());
  } else {
    std::sort(ascending.begin(), ascending.end());
  }
  std::vector<Index> rankOf(ascending.size());
  for (std::size_t r = 0; r < ascending.size(); ++r) {
    rankOf[numbers.known(ascending[r])] = static_cast<Index>(r);
  }
  for (Index& id : ids) id = rankOf[id];
  distinctCount = static_cast<Index>(ascending.size());
  return ids;
}

}  // namespace

// Queue d holds the entries of the d-th smallest number. A queue is kept as
// a physical order plus a turn offset: its contents are physical[offset..]
// followed by physical[..offset], so turning only moves the offset, and
// joining the end is an insert at physical position `offset`. The physical
// orders are rebuilt at the end from the insert positions.
template <typename Index>
std::vector<Index> ExchangeSortOrder(std::span<const double> keys) {
  const auto n = static_cast<Index>(keys.size());
  // Data often arrives sorted. Distinct numbers in order, either way, have
  // one sorted order, whichever sort finds it: no queue turns.
  if (std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<>()) == keys.end()) {
    std::vector<Index> order(n);
    std::iota(order.begin(), order.end(), Index{0});
    return order;
  }
  if (std::adjacent_find(keys.begin(), keys.end(), std::less_equal<>()) == keys.end()) {
    std::vector<Index> order(n);
    std::iota(order.rbegin(), order.rend(), Index{0});
    return order;
  }
  Index queues = 0;
  const std::vector<Index> queueOf = DistinctRanks(keys, queues);

  // Queue d's entries take slots start[d] .. start[d + 1] - 1 below, in
  // arrival order.
  std::vector<Index> start(queues + 1, 0);
  for (Index d : queueOf) ++start[d + 1];
  for (Index d = 0; d < queues; ++d) start[d + 1] += start[d];

  struct Queue {
    Index length = 0;
    Index offset = 0;
    Index smallerSeen = 0;  // arrivals of smaller numbers up to the last join
  };
  std::vector<Queue> queue;
  queue.resize(queues);
  std::vector<Index> arrived(queues + 1, 0);
  FenwickView<Index> arrivals(arrived.data(), queues);
  std::vector<Index> member(n);
  std::vector<Index> insertAt(n);
  for (Index i = 0; i < n; ++i) {
    const Index d = queueOf[i];
    Queue& q = queue[d];
    const Index smaller = arrivals.prefixBefore(d);
    if (q.length > 0) {
      const auto turned = static_cast<std::uint64_t>(q.offset) + (smaller - q.smallerSeen);
      q.offset = static_cast<Index>(turned % q.length);
    }
    member[start[d] + q.length] = i;
    insertAt[start[d] + q.length] = q.offset;
    ++q.length;
    if (++q.offset == q.length) q.offset = 0;
    q.smallerSeen = smaller;
    arrivals.increment(d);
  }

  // Short queues replay their inserts directly. Longer ones replay them
  // backwards: each entry takes the insert_at-th physical slot that no later
  // entry has taken, found in a Fenwick tree of free slots. One queue at a
  // time, so its working set stays in cache.
  constexpr Index kDirectReplay = 128;
  std::vector<Index> scratch;
  std::vector<Index> order(n);
  for (Index d = 0; d < queues; ++d) {
    const Queue& q = queue[d];
    const Index len = q.length;
    const Index base = start[d];
    if (len == 1) {  // a number that occurs once: nothing to turn
      order[base] = member[base];
      continue;
    }
    const auto turned = static_cast<Index>(
        (static_cast<std::uint64_t>(q.offset) + (arrivals.prefixBefore(d) - q.smallerSeen)) % len);
    auto place = [&](Index physical, Index entry) {
      const Index logical = physical >= turned ? physical - turned : physical + len - turned;
      order[base + logical] = entry;
    };
    if (len <= kDirectReplay) {
      scratch.resize(len);
      for (Index j = 0; j < len; ++j) {
        Index* const at = scratch.data() + insertAt[base + j];
        std::copy_backward(at, scratch.data() + j, scratch.data() + j + 1);
        *at = member[base + j];
      }
      for (Index physical = 0; physical < len; ++physical) place(physical, scratch[physical]);
      continue;
    }
    scratch.resize(len + 1);
    FenwickView<Index> slots(scratch.data(), len);
    slots.fillOnes();
    for (Index j = len; j-- > 0;) {
      const Index physical = slots.findKth(insertAt[base + j]);
      slots.decrement(physical);
      place(physical, member[base + j]);
    }
  }
  return order;
}

template std::vector<std::uint32_t> ExchangeSortOrder(std::span<const double> keys);
template std::vector<std::uint64_t> ExchangeSortOrder(std::span<const double> keys);

namespace {

template <typename Index>
std::vector<double> Reorder(EntryList& entries, const std::vector<double>& keys,
                            const std::vector<Index>& order) {
  EntryList sorted;
  sorted.reserve(entries.size(), entries.bytes());
  std::vector<double> sortedKeys;
  sortedKeys.reserve(entries.size());
  for (Index i : order) {
    sorted.push_back(entries[i]);
    sortedKeys.push_back(keys[i]);
  }
  entries = std::move(sorted);
  return sortedKeys;
}

}  // namespace

std::vector<double> SortEntries(EntryList& entries) {
  std::vector<double> keys(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) keys[i] = ReadNumber(entries[i]);
  // 32-bit positions halve the work arrays; lists beyond that use 64 bits.
  if (entries.size() < std::numeric_limits<std::uint32_t>::max()) {
    return Reorder(entries, keys, ExchangeSortOrder<std::uint32_t>(keys));
  }
  return Reorder(entries, keys, ExchangeSortOrder<std::uint64_t>(keys));
}

void RankEntries(EntryList& entries, std::span<const double> numbers) {
  const std::size_t n = std::min(entries.size(), numbers.size());
  // The ranked list is written anew, each entry followed by its rank: " : ",
  // the sign blank, the digits of the rank and at most ".5".
  std::size_t digits = 1;
  for (std::size_t tens = 10; tens <= n; tens *= 10) ++digits;
  EntryList ranked;
  ranked.reserve(entries.size(), entries.bytes() + n * (digits + 6));
  std::size_t first = 0;
  while (first < n) {
    std::size_t last = first;
    while (last + 1 < n && numbers[last + 1] == numbers[first]) ++last;
    const double rank = static_cast<double>(DoubledRank(first, last)) / 2.0;
    const std::string suffix = " : " + FormatNumber(rank);
    for (std::size_t m = first; m <= last; ++m) ranked.push_back(entries[m], suffix);
    first = last + 1;
  }
  for (std::size_t m = n; m < entries.size(); ++m) ranked.push_back(entries[m]);
  entries = std::move(ranked);
}

}  // namespace mwu
