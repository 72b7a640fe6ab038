/*
 * Swaps Qt's accessible interface for marked item views with a wrapper whose children are the
 * cells alone. HearAsTable installs a factory and tags the view with a property. When Qt asks for
 * that view's interface, the factory fetches Qt's own interface and wraps it in TableOfRows. The
 * wrapper passes everything on except child counting, child lookup and the role. Children are
 * numbered row by row, so with one column a cell's index equals its row.
 */
#include "window/qt/result_list_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>

namespace {

// Views without this property fall through to Qt's normal lookup.
constexpr char kHeardAsTable[] = "mwuHeardAsTable";

// Qt's own interface for the table, its children the cells alone: Qt's
// counts the headers among them, hidden as they are.
class TableOfRows : public QAccessibleInterface {
 public:
  explicit TableOfRows(QAccessibleInterface* list) : list_(list) {}

  [[nodiscard]] bool isValid() const override { return list_->isValid(); }
  [[nodiscard]] QObject* object() const override { return list_->object(); }
  [[nodiscard]] QWindow* window() const override { return list_->window(); }
  [[nodiscard]] QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    return list_->relations(match);
  }
  [[nodiscard]] QAccessibleInterface* focusChild() const override { return list_->focusChild(); }
  [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
    return list_->childAt(x, y);
  }
  [[nodiscard]] QAccessibleInterface* parent() const override { return list_->parent(); }
  // Index i maps to row i / columns and column i % columns: with one column, index 7 is row 7. A
  // missing table interface, no columns or an out-of-range index gives null.
  [[nodiscard]] QAccessibleInterface* child(int index) const override {
    QAccessibleTableInterface* table = list_->tableInterface();
    const int columns = table != nullptr ? table->columnCount() : 0;
    if (columns == 0 || index < 0 || index >= childCount()) return nullptr;
    return table->cellAt(index / columns, index % columns);
  }
  [[nodiscard]] int childCount() const override {
    QAccessibleTableInterface* table = list_->tableInterface();
    return table != nullptr ? table->rowCount() * table->columnCount() : 0;
  }
  // This is the inverse of child(): row times column count plus column. Anything that is not a
  // table cell gives -1.
  [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
    QAccessibleTableInterface* table = list_->tableInterface();
    auto* cell =
        child != nullptr ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
    if (table == nullptr || cell == nullptr) return -1;
    return cell->rowIndex() * table->columnCount() + cell->columnIndex();
  }
  [[nodiscard]] QString text(QAccessible::Text t) const override { return list_->text(t); }
  void setText(QAccessible::Text t, const QString& text) override { list_->setText(t, text); }
  [[nodiscard]] QRect rect() const override { return list_->rect(); }
  // The role is always Table, whatever Qt's own interface reports.
  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Table; }
  [[nodiscard]] QAccessible::State state() const override { return list_->state(); }
  [[nodiscard]] QColor foregroundColor() const override { return list_->foregroundColor(); }
  [[nodiscard]] QColor backgroundColor() const override { return list_->backgroundColor(); }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return list_->interface_cast(type);
  }
  void virtual_hook(int id, void* data) override { list_->virtual_hook(id, data); }

 private:
  QAccessibleInterface* list_;  // Qt's; the accessibility cache owns it
};

// The query below consults installed factories, this one included, for the same object. While the
// flag is set, that nested call returns null, so Qt builds its own interface instead of recursing.
bool asking = false;  // while Qt's own interface is made

QAccessibleInterface* TableFor(const QString& /*key*/, QObject* object) {
  if (asking || !object->property(kHeardAsTable).toBool()) return nullptr;
  asking = true;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(object);
  asking = false;
  return list != nullptr ? new TableOfRows(list) : nullptr;
}

}  // namespace

void HearAsTable(QAbstractItemView* view) {
  // The static local installs the factory only on the first call, however many views are marked.
  static const bool installed = [] {
    QAccessible::installFactory(TableFor);
    return true;
  }();
  (void)installed;
  view->setProperty(kHeardAsTable, true);
}
