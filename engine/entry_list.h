#ifndef MWU_ENGINE_ENTRY_LIST_H
#define MWU_ENGINE_ENTRY_LIST_H

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mwu {

// An ordered list of entry texts: a value text as typed, then " : A" or
// " : B", and after ranking " : " and the rank. Entries are addressed by
// position from 0; a list is appended to, read at a position and counted.
//
// The texts stand one after another in one buffer, with the end of each
// kept beside it: a million entries take their characters and eight bytes
// each, not a string object and a heap block each.
class EntryList {
 public:
  class ConstIterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    ConstIterator() = default;
    ConstIterator(const EntryList* list, std::size_t at) : list_(list), at_(at) {}
    std::string_view operator*() const { return (*list_)[at_]; }
    std::string_view operator[](difference_type n) const {
      return (*list_)[static_cast<std::size_t>(static_cast<difference_type>(at_) + n)];
    }
    ConstIterator& operator++() { return *this += 1; }
    ConstIterator operator++(int) {
      const ConstIterator before = *this;
      ++*this;
      return before;
    }
    ConstIterator& operator--() { return *this -= 1; }
    ConstIterator operator--(int) {
      const ConstIterator before = *this;
      --*this;
      return before;
    }
    ConstIterator& operator+=(difference_type n) {
      at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
      return *this;
    }
    ConstIterator& operator-=(difference_type n) { return *this += -n; }
    friend ConstIterator operator+(ConstIterator it, difference_type n) { return it += n; }
    friend ConstIterator operator+(difference_type n, ConstIterator it) { return it += n; }
    friend ConstIterator operator-(ConstIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const ConstIterator& a, const ConstIterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const ConstIterator& a, const ConstIterator& b) {
      return a.at_ == b.at_;
    }
    friend auto operator<=>(const ConstIterator& a, const ConstIterator& b) {
      return a.at_ <=> b.at_;
    }

   private:
    const EntryList* list_ = nullptr;
    std::size_t at_ = 0;
  };
  using const_iterator = ConstIterator;
  using iterator = ConstIterator;
  using value_type = std::string_view;
  using size_type = std::size_t;

  EntryList() = default;
  EntryList(std::initializer_list<std::string_view> entries) {
    for (const std::string_view entry : entries) push_back(entry);
  }
  template <typename Iterator>
  EntryList(Iterator first, Iterator last) {
    for (; first != last; ++first) push_back(*first);
  }

  [[nodiscard]] std::size_t size() const { return ends_.size(); }
  [[nodiscard]] bool empty() const { return ends_.empty(); }
  // The characters of every entry together.
  [[nodiscard]] std::size_t bytes() const { return chars_.size(); }
  // The same as they are kept: every entry's characters one after another,
  // and where each entry ends among them (a front-end that hands a whole
  // list on, as one block, takes these).
  [[nodiscard]] std::string_view chars() const { return chars_; }
  [[nodiscard]] const std::vector<std::size_t>& ends() const { return ends_; }

  std::string_view operator[](std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(chars_).substr(start, ends_[i] - start);
  }
  [[nodiscard]] std::string_view at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("EntryList::at");
    return (*this)[i];
  }
  [[nodiscard]] std::string_view front() const { return (*this)[0]; }
  [[nodiscard]] std::string_view back() const { return (*this)[size() - 1]; }
  [[nodiscard]] ConstIterator begin() const { return {this, 0}; }
  [[nodiscard]] ConstIterator end() const { return {this, size()}; }

  // Appends the entry made of `head` and then `tail`.
  void push_back(std::string_view head, std::string_view tail = {}) {
    chars_.append(head).append(tail);
    ends_.push_back(chars_.size());
  }
  // Replaces entry `i` with `text`; the entries after it move along.
  void replace(std::size_t i, std::string_view text) {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    const std::size_t old = ends_[i] - start;
    chars_.replace(start, old, text);
    for (std::size_t k = i; k < ends_.size(); ++k) ends_[k] = ends_[k] - old + text.size();
  }
  // Room for `entries` more entries of `bytes` characters in all.
  void reserve(std::size_t entries, std::size_t bytes) {
    ends_.reserve(ends_.size() + entries);
    chars_.reserve(chars_.size() + bytes);
  }
  void clear() {
    chars_.clear();
    ends_.clear();
  }

  friend bool operator==(const EntryList& a, const EntryList& b) {
    return a.chars_ == b.chars_ && a.ends_ == b.ends_;
  }

 private:
  std::string chars_;
  std::vector<std::size_t> ends_;  // where each entry ends in chars_
};

}  // namespace mwu

#endif  // MWU_ENGINE_ENTRY_LIST_H
