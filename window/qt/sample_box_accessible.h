#ifndef MWU_WINDOW_QT_SAMPLE_BOX_ACCESSIBLE_H
#define MWU_WINDOW_QT_SAMPLE_BOX_ACCESSIBLE_H

#include <QPoint>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include "window/sample_text.h"

class QWidget;

// What screen readers read and edit a sample box through; the box implements
// it, and the bridge knows the box by it alone.
class AccessibleSampleText {
 public:
  [[nodiscard]] virtual const mwu::SampleText& model() const = 0;
  // Replaces `start` to `end` with `text` as one undoable edit.
  virtual void replace(qsizetype start, qsizetype end, const QString& text) = 0;
  virtual void select(qsizetype anchor, qsizetype cursor) = 0;
  // The widget that shows the text; rectangles and points are its.
  [[nodiscard]] virtual QWidget* textArea() const = 0;
  [[nodiscard]] virtual QRect characterRect(qsizetype position) const = 0;
  [[nodiscard]] virtual qsizetype positionAt(QPoint point) const = 0;
  virtual void ensureVisible(qsizetype position) = 0;

 protected:
  ~AccessibleSampleText() = default;
};

// Screen readers see a widget that is an AccessibleSampleText as a
// multi-line editable text, as they see a QPlainTextEdit: they read it by
// character, word and line, follow the caret and the selection, and edit it
// (each edit undoable). Every offset and boundary comes from its SampleText.
void InstallSampleBoxAccessible();

// Whether a screen reader listens (through the platform's bridge). Edits are
// reported only then, so that a million-line column costs nothing extra
// without one.
bool ScreenReaderListening();

// Tells listening screen readers what the box's last edit changed, then where
// the caret and the selection are. Does nothing when none listens.
void NotifyTextEdited(QWidget* box, const mwu::SampleText& model);
// Tells them that the caret or the selection moved from where they were.
void NotifyCursorMoved(QWidget* box, const mwu::SampleText& model, qsizetype oldCursor,
                       qsizetype oldAnchor);

#endif  // MWU_WINDOW_QT_SAMPLE_BOX_ACCESSIBLE_H
