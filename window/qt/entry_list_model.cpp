/*
 * Implements EntryListModel, a flat, single-column model over an owned EntryList and its RowFacts.
 * Views reach rows through rowCount, index and data, and setEntries replaces both under a model
 * reset. Text is built per request: DisplayText for display and accessible text, RowTip for
 * tooltips, RowNote for descriptions, and whether a reading exists for MisreadRole.
 */
#include "window/qt/entry_list_model.h"

#include <limits>
#include <string_view>

#include "window/display.h"
#include "window/presentation.h"

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void EntryListModel::setEntries(mwu::EntryList entries, mwu::form::RowFacts facts) {
  // The reset tells views to drop every index into the old list before it is replaced.
  beginResetModel();
  entries_ = std::move(entries);
  facts_ = std::move(facts);
  endResetModel();
}

// Clearing also drops the facts, as they default to empty.
void EntryListModel::clear() { setEntries({}); }

QString EntryListModel::DisplayText(std::string_view entry) {
  const mwu::display::ShownEntry shown = mwu::display::ShownPart(entry);
  if (shown.cut) {
    return FromUtf8(shown.head) + QChar(mwu::display::kEllipsis) + FromUtf8(shown.tail);
  }
  return FromUtf8(entry);
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // A view addresses rows with int; more entries than that cannot be shown.
  constexpr auto kMaxRows = static_cast<std::size_t>(std::numeric_limits<int>::max());
  // Entries beyond INT_MAX are never offered to a view.
  return static_cast<int>(std::min(entries_.size(), kMaxRows));
}

QModelIndex EntryListModel::index(int row, int column, const QModelIndex& parent) const {
  // Rejects other columns, child parents and rows past the end.
  if (row < 0 || column != 0 || parent.isValid() ||
      static_cast<std::size_t>(row) >= entries_.size()) {
    return {};
  }
  return createIndex(row, 0);
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
  // Also guards rows beyond the int cap applied in rowCount.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const std::string_view entry = entries_[row];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      break;
    case Qt::ToolTipRole:  // shown where the row is cut off or was not read as typed
      // cut is always true, so a row without a note gets its entry as its tooltip.
      // EntryDelegate::helpEvent decides whether the tooltip is shown.
      return FromUtf8(mwu::form::RowTip(facts_, row, entry, true));
    case Qt::AccessibleDescriptionRole:
      return FromUtf8(mwu::form::RowNote(facts_, row));
    case MisreadRole:
      return facts_.readingOf(row) != nullptr;
    default:
      return {};
  }
  // Display text and accessible text both reach this line.
  return DisplayText(entry);
}
