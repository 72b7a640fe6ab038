#include "window/qt/entry_list_model.h"

#include <limits>
#include <string_view>

#include "window/display.h"

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void EntryListModel::setEntries(mwu::EntryList entries) {
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
}

void EntryListModel::clear() { setEntries({}); }

QString EntryListModel::entry(int row) const {
  return FromUtf8(entries_.at(static_cast<std::size_t>(row)));
}

std::vector<int> EntryListModel::longestRows() const {
  const auto rows = mwu::display::LongestRows(
      static_cast<std::size_t>(rowCount()),
      [this](std::size_t row) { return mwu::display::Utf8Length(entries_[row]); });
  return {rows.begin(), rows.end()};
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // A view addresses rows with int; more entries than that cannot be shown.
  constexpr auto kMaxRows = static_cast<std::size_t>(std::numeric_limits<int>::max());
  return static_cast<int>(std::min(entries_.size(), kMaxRows));
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::string_view entry = entries_[static_cast<std::size_t>(index.row())];
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) {
    return {};
  }
  // A list is about a hundred pixels wide, but every paint measures the whole
  // item text: an entry of megabytes is shown with its middle left out, and
  // keeps its start and its tag and rank.
  constexpr std::size_t kShownBytes = 4096;
  if (entry.size() > kShownBytes) {
    // Cut between characters, never inside one's UTF-8 bytes.
    auto boundary = [&](std::size_t at) {
      while (at > 0 && (static_cast<unsigned char>(entry[at]) & 0xC0) == 0x80) --at;
      return at;
    };
    constexpr std::size_t kTail = 64;
    const std::size_t head_end = boundary(kShownBytes - kTail);
    const std::size_t tail_start = boundary(entry.size() - kTail);
    return FromUtf8(entry.substr(0, head_end)) + QChar(0x2026) + FromUtf8(entry.substr(tail_start));
  }
  return FromUtf8(entry);
}
