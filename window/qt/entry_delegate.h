#ifndef MWU_WINDOW_QT_ENTRY_DELEGATE_H
#define MWU_WINDOW_QT_ENTRY_DELEGATE_H

#include <QStyledItemDelegate>

#include "engine/entry_list.h"

class QTableView;

// Draws the rows of a ranked list so that every entry's tag and rank stay in
// view: a row that does not fit the part of the list on screen leaves out the
// middle of its value text instead of its end. Rows are as wide as the widest
// entry (up to a limit), so the list scrolls sideways to show the rest of a
// long value; hovering over a row that does not fit shows the whole entry.
// A row whose value was not read as typed stands out: its text in a warning
// colour and a bar of that colour in its margin; hovering over it says what
// was read.
class EntryDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit EntryDelegate(QTableView* view);

  // Measures the widest of `entries` and sizes the rows, and so the
  // horizontal scroll bar, to them. Call before the model takes them: the
  // view lays its rows out once, as the model is reset.
  void fitRowsTo(const mwu::EntryList& entries);
  // The text drawn for `index` where the view shows it now.
  [[nodiscard]] QString shownText(const QModelIndex& index) const;
  // Whether the whole entry at `index` is wider than the list.
  [[nodiscard]] bool isWiderThanList(const QModelIndex& index) const;

  // Rows are never made wider than this; longer entries are always shortened.
  static constexpr int kWidestRow = 4000;

  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                               const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  [[nodiscard]] int textMargin() const;
  [[nodiscard]] QString elided(const QString& entry, int width) const;

  QTableView* view_;
  int rowWidth_ = 0;
};

#endif  // MWU_WINDOW_QT_ENTRY_DELEGATE_H
