#ifndef MWU_WINDOW_QT_RESULT_LIST_ACCESSIBLE_H
#define MWU_WINDOW_QT_RESULT_LIST_ACCESSIBLE_H

class QListView;

// Screen readers hear a result list as a table of one column: a list's size
// is counted row by row (Orca asks each of 100,000 rows for its role before
// it says a word, for a minute and a half), a table's is asked once. All
// else (rows, their texts and states, selection, focus) is Qt's own list.
// Call for a list view before a screen reader first asks for it.
void HearAsTable(QListView* view);

#endif  // MWU_WINDOW_QT_RESULT_LIST_ACCESSIBLE_H
