#ifndef MWU_WINDOW_QT_RESULT_LIST_H
#define MWU_WINDOW_QT_RESULT_LIST_H

#include <QPoint>
#include <functional>

#include "window/calculator.h"

class QTableView;
class QWidget;
class EntryDelegate;
class EntryListModel;

// One of the three result lists, with its model and row delegate.
struct ResultList {
  QTableView* view = nullptr;
  EntryListModel* model = nullptr;
  EntryDelegate* rows = nullptr;
};

// A result list in `parent`: a table of one column, its rows as wide as the
// widest entry, and its menu (Copy, Select All) with their keys.
ResultList CreateResultList(QWidget* parent);

// Opens a result box's menu at `at` (in the box), its entries as
// `calculator` words them: the box's own edits act on the box; the window's
// commands go to `run`.
void ShowResultsMenu(QWidget* box, const QPoint& at, const mwu::form::Calculator& calculator,
                     const std::function<void(mwu::form::Command)>& run);

#endif  // MWU_WINDOW_QT_RESULT_LIST_H
