#ifndef MWU_WINDOW_QT_MULTI_LINE_BOX_H
#define MWU_WINDOW_QT_MULTI_LINE_BOX_H

#include <QPlainTextEdit>

// A multi-line text box whose paste inserts the clipboard's plain text in one
// step. The stock paste goes through a document fragment and takes more than
// twice as long for a column of a few hundred thousand values; the text that
// arrives is the same.
class MultiLineBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void insertFromMimeData(const QMimeData* source) override;
};

#endif  // MWU_WINDOW_QT_MULTI_LINE_BOX_H
