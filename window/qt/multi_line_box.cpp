/*
 * Pastes clipboard text in one cursor insert; read-only boxes and non-text data take the stock
 * path.
 */
#include "window/qt/multi_line_box.h"

#include <QMimeData>

void MultiLineBox::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || !source->hasText()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  textCursor().insertText(source->text());
  ensureCursorVisible();
}
