#ifndef MWU_WINDOW_QT_RESULT_LIST_ACCESSIBLE_H
#define MWU_WINDOW_QT_RESULT_LIST_ACCESSIBLE_H

class QAbstractItemView;

// Screen readers hear a result list as a table of one column whose children
// are its cells alone: Qt's own table counts its header cells among its
// children even while the headers are hidden, so that a screen reader would
// walk through row numbers. A table's size is asked once (a list's is
// counted row by row: Orca asks each of 100,000 rows for its role before it
// says a word). All else (cells, their texts and states, selection, focus)
// is Qt's own. Call for a view before a screen reader first asks for it.
void HearAsTable(QAbstractItemView* view);

#endif  // MWU_WINDOW_QT_RESULT_LIST_ACCESSIBLE_H
