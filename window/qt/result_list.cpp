#include "window/qt/result_list.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTextDocument>
#include <vector>

#include "window/qt/entry_delegate.h"
#include "window/qt/entry_list_model.h"
#include "window/qt/multi_line_box.h"
#include "window/qt/result_box.h"
#include "window/qt/result_list_accessible.h"

namespace form = mwu::form;

namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

namespace {

// A table of one column that the keyboard walks as a list: Home and End go
// to the first and last row, as they do in a list box. It tells screen
// readers of the focus and the selection by cell, counted without the
// hidden headers, as its accessible table counts its children.
class RowsView : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
  }

  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    // QTableView's own adds only its event, with the headers counted.
    QAbstractItemView::currentChanged(current, previous);  // NOLINT(bugprone-parent-virtual-call)
    if (QAccessible::isActive() && current.isValid()) tell(QAccessible::Focus, current);
  }

  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
    QAbstractItemView::selectionChanged(selected,  // NOLINT(bugprone-parent-virtual-call)
                                        deselected);
    if (!QAccessible::isActive()) return;
    if (!selected.isEmpty()) tell(QAccessible::SelectionAdd, selected.first().topLeft());
    if (!deselected.isEmpty()) tell(QAccessible::SelectionRemove, deselected.first().topLeft());
  }

 private:
  void tell(QAccessible::Event type, const QModelIndex& cell) {
    QAccessibleEvent event(this, type);
    event.setChild(cell.row() * model()->columnCount() + cell.column());
    QAccessible::updateAccessibility(&event);
  }
};

}  // namespace

ResultList CreateResultList(QWidget* parent) {
  ResultList list;
  // A table of one column without headers or grid: every row as high as
  // a line and as wide as the widest entry, set once, so that a list of
  // millions is laid out at once, not row by row.
  list.view = new RowsView(parent);
  list.view->horizontalHeader()->hide();
  list.view->verticalHeader()->hide();
  list.view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list.view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list.view->setShowGrid(false);
  list.view->setWordWrap(false);
  list.view->setCornerButtonEnabled(false);
  list.view->setSelectionBehavior(QAbstractItemView::SelectRows);
  list.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list.view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  list.view->setTabKeyNavigation(false);
  HearAsTable(list.view);
  list.model = new EntryListModel(list.view);
  list.view->setModel(list.model);
  list.rows = new EntryDelegate(list.view);
  list.view->setItemDelegate(list.rows);
  // Results copy out: select rows (Shift, Ctrl, Ctrl+A) and copy them, by
  // Ctrl+C or from the context menu, one entry per line in list order.
  list.view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list.view->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (const form::MenuEntry& entry : form::ListMenu(true, true)) {
    auto* action = new QAction(QObject::tr(entry.label), list.view);
    action->setShortcut(
        QKeySequence(QString::fromLatin1(entry.shortcut), QKeySequence::PortableText));
    action->setShortcutContext(Qt::WidgetShortcut);
    if (entry.command == form::Command::SelectAll) {
      QObject::connect(action, &QAction::triggered, list.view, &QTableView::selectAll);
    } else {
      QObject::connect(
          action, &QAction::triggered, list.view, [view = list.view, model = list.model] {
            std::vector<form::RowRange> ranges;
            for (const QItemSelectionRange& range : view->selectionModel()->selection()) {
              ranges.emplace_back(range.top(), range.bottom());
            }
            const form::Clip clip =
                form::CopiedRows(model->entries(), model->facts(), std::move(ranges));
            auto* data = new QMimeData;
            data->setText(FromUtf8(clip.text));
            if (!clip.html.empty()) data->setHtml(FromUtf8(clip.html));
            QGuiApplication::clipboard()->setMimeData(data);
          });
    }
    list.view->addAction(action);
  }
  return list;
}

void ShowResultsMenu(QWidget* box, const QPoint& at, const form::Calculator& calculator,
                     const std::function<void(form::Command)>& run) {
  auto* line = qobject_cast<ResultBox*>(box);
  auto* lines = qobject_cast<MultiLineBox*>(box);
  const bool selected = line ? line->hasSelectedText() : lines->textCursor().hasSelection();
  const bool hasText = line ? !line->text().isEmpty() : !lines->document()->isEmpty();
  const bool canUndo = line ? line->isUndoAvailable() : lines->document()->isUndoAvailable();
  auto* menu = new QMenu(box);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const form::MenuEntry& entry : calculator.resultBoxMenu(
           canUndo, selected, !QGuiApplication::clipboard()->text().isEmpty(), hasText)) {
    if (entry.label == nullptr) {
      menu->addSeparator();
      continue;
    }
    const form::Command command = entry.command;
    menu->addAction(QObject::tr(entry.label),
                    QKeySequence(QString::fromLatin1(entry.shortcut), QKeySequence::PortableText),
                    box,
                    [run, line, lines, command] {
                      switch (command) {
                        case form::Command::Undo:
                          line ? line->undo() : lines->undo();
                          break;
                        case form::Command::Cut:
                          line ? line->cut() : lines->cut();
                          break;
                        case form::Command::Copy:
                          line ? line->copy() : lines->copy();
                          break;
                        case form::Command::Paste:
                          line ? line->paste() : lines->paste();
                          break;
                        case form::Command::Delete:
                          line ? line->del() : lines->textCursor().removeSelectedText();
                          break;
                        case form::Command::SelectAll:
                          line ? line->selectAll() : lines->selectAll();
                          break;
                        case form::Command::CopyResults:
                        case form::Command::ShowPlot:
                          run(command);
                          break;
                      }
                    })
        ->setEnabled(entry.enabled);
  }
  menu->popup(box->mapToGlobal(at));
}
