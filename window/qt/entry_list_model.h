#ifndef MWU_WINDOW_QT_ENTRY_LIST_MODEL_H
#define MWU_WINDOW_QT_ENTRY_LIST_MODEL_H

#include <QAbstractListModel>
#include <vector>

#include "engine/entry_list.h"
#include "window/presentation.h"

// Shows an EntryList item for item. The model owns the list it shows, so a
// result stays alive exactly as long as it is on screen; items are converted
// to text only when a view asks for them, so a list of a million entries
// appears at once. Each entry is also its row's tooltip; a row whose value
// was not read as typed says instead what was read, as its tooltip and its
// accessible description, and answers true for MisreadRole.
class EntryListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  // Whether the row's value was not read as typed (a bool).
  static constexpr int MisreadRole = Qt::UserRole + 1;

  // The rows to show, with what the reading found of each.
  void setEntries(mwu::EntryList entries, mwu::form::RowFacts facts = {});
  void clear();
  [[nodiscard]] const mwu::EntryList& entries() const { return entries_; }
  [[nodiscard]] const mwu::form::RowFacts& facts() const { return facts_; }
  // What a row shows of `entry`: all of it, or an entry of megabytes
  // without its middle.
  static QString DisplayText(std::string_view entry);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  // A row's index without asking rowCount and columnCount each time: a view
  // lays out a list by asking for every row's.
  [[nodiscard]] QModelIndex index(int row, int column,
                                  const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

 private:
  mwu::EntryList entries_;
  mwu::form::RowFacts facts_;
};

#endif  // MWU_WINDOW_QT_ENTRY_LIST_MODEL_H
