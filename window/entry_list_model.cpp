/*
 * A read-only flat list model: views see one row per entry of the stored mwu::EntryList, each
 * shown as UTF-8 text.
 */
#include "window/entry_list_model.h"

#include <limits>

void EntryListModel::setEntries(mwu::EntryList entries) {
  // The reset brackets the swap, so attached views drop their rows and ask rowCount again.
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
}

void EntryListModel::clear() { setEntries({}); }

int EntryListModel::rowCount(const QModelIndex& parent) const {
  // Only the invisible root has rows; any valid parent gets none, which keeps the list flat.
  if (parent.isValid()) return 0;
  // A view addresses rows with int; more entries than that cannot be shown.
  constexpr auto kMaxRows = static_cast<std::size_t>(std::numeric_limits<int>::max());
  return static_cast<int>(std::min(entries_.size(), kMaxRows));
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() ||
      (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
    return {};
  }
  const std::string& entry = entries_[static_cast<std::size_t>(index.row())];
  return QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
}
