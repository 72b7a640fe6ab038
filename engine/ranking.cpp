#include "engine/ranking.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>

#include "engine/number_text.h"

namespace mwu {
namespace {

// A Fenwick tree over `size` counters stored in data[1..size].
class FenwickView {
 public:
  FenwickView(std::size_t* data, std::size_t size) : data_(data), size_(size) {}

  void Add(std::size_t index, std::size_t delta) {  // 0-based index
    for (std::size_t i = index + 1; i <= size_; i += i & (~i + 1)) data_[i] += delta;
  }
  void Remove(std::size_t index) {
    for (std::size_t i = index + 1; i <= size_; i += i & (~i + 1)) --data_[i];
  }
  // Sum of the counters before `index`.
  [[nodiscard]] std::size_t PrefixBefore(std::size_t index) const {
    std::size_t sum = 0;
    for (std::size_t i = index; i > 0; i -= i & (~i + 1)) sum += data_[i];
    return sum;
  }
  // The 0-based index of the counter that holds the (k+1)-th unit.
  [[nodiscard]] std::size_t FindKth(std::size_t k) const {
    std::size_t pos = 0;
    for (std::size_t step = std::bit_floor(size_); step > 0; step >>= 1) {
      if (pos + step <= size_ && data_[pos + step] <= k) {
        pos += step;
        k -= data_[pos];
      }
    }
    return pos;
  }
  // Sets every counter to 1.
  void FillOnes() {
    for (std::size_t i = 1; i <= size_; ++i) data_[i] = i & (~i + 1);
  }

 private:
  std::size_t* data_;
  std::size_t size_;
};

}  // namespace

std::vector<double> SortEntries(EntryList& entries) {
  const std::size_t n = entries.size();
  std::vector<double> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = ReadNumber(entries[i]);

  // Queue d holds the entries whose number is the d-th smallest distinct one.
  std::vector<double> distinct = keys;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  const std::size_t queues = distinct.size();
  std::vector<std::size_t> queue_of(n);
  for (std::size_t i = 0; i < n; ++i) {
    queue_of[i] = static_cast<std::size_t>(
        std::lower_bound(distinct.begin(), distinct.end(), keys[i]) - distinct.begin());
  }

  // Entries are grouped by queue, in arrival order within each queue: queue d
  // owns slots start[d] .. start[d + 1] - 1 of the arrays below.
  std::vector<std::size_t> start(queues + 1, 0);
  for (std::size_t d : queue_of) ++start[d + 1];
  for (std::size_t d = 0; d < queues; ++d) start[d + 1] += start[d];

  // A queue is kept as a physical order plus a turn offset: its contents are
  // physical[offset..] followed by physical[..offset]. Turning only moves the
  // offset, and joining the end inserts at physical position `offset`. The
  // physical orders are rebuilt afterwards from the insert positions.
  std::vector<std::size_t> arrived(queues + 1, 0);  // Fenwick: arrivals per queue
  FenwickView arrivals(arrived.data(), queues);
  std::vector<std::size_t> length(queues, 0), offset(queues, 0), smaller_seen(queues, 0);
  std::vector<std::size_t> member(n), insert_at(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t d = queue_of[i];
    const std::size_t smaller = arrivals.PrefixBefore(d);
    std::size_t& len = length[d];
    std::size_t& off = offset[d];
    if (len > 0) {
      const std::size_t turns = smaller - smaller_seen[d];
      off = turns < len - off ? off + turns : (off + turns % len) % len;
    }
    member[start[d] + len] = i;
    insert_at[start[d] + len] = off;
    ++len;
    if (++off == len) off = 0;
    smaller_seen[d] = smaller;
    arrivals.Add(d, 1);
  }

  // Replaying a queue's inserts backwards, each entry takes the insert_at-th
  // physical slot that no later entry has taken. One queue at a time, so its
  // tree of free slots stays in cache.
  std::vector<std::size_t> free_slots(1);
  std::vector<std::size_t> order(n);
  for (std::size_t d = 0; d < queues; ++d) {
    const std::size_t len = length[d];
    const std::size_t turned =
        (offset[d] + (arrivals.PrefixBefore(d) - smaller_seen[d]) % len) % len;
    free_slots.resize(len + 1);
    FenwickView slots(free_slots.data(), len);
    slots.FillOnes();
    for (std::size_t j = len; j-- > 0;) {
      const std::size_t physical = slots.FindKth(insert_at[start[d] + j]);
      slots.Remove(physical);
      const std::size_t logical = physical >= turned ? physical - turned : physical + len - turned;
      order[start[d] + logical] = member[start[d] + j];
    }
  }

  EntryList sorted;
  sorted.reserve(n);
  std::vector<double> sorted_keys;
  sorted_keys.reserve(n);
  for (std::size_t i : order) {
    sorted.push_back(std::move(entries[i]));
    sorted_keys.push_back(keys[i]);
  }
  entries = std::move(sorted);
  return sorted_keys;
}

void RankEntries(EntryList& entries, std::span<const double> numbers) {
  const std::size_t n = std::min(entries.size(), numbers.size());
  std::size_t first = 0;
  while (first < n) {
    std::size_t last = first;
    while (last + 1 < n && numbers[last + 1] == numbers[first]) ++last;
    // The average of the consecutive ranks first+1 .. last+1.
    const double rank = (static_cast<double>(first) + static_cast<double>(last) + 2.0) / 2.0;
    const std::string suffix = " : " + FormatNumber(rank);
    for (std::size_t m = first; m <= last; ++m) entries[m] += suffix;
    first = last + 1;
  }
}

}  // namespace mwu
