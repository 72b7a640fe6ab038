#ifndef MWU_WINDOW_QT_SAMPLE_BOX_H
#define MWU_WINDOW_QT_SAMPLE_BOX_H

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <optional>
#include <utility>

#include "window/qt/sample_box_accessible.h"
#include "window/qt/wait_cursor.h"
#include "window/sample_control.h"
#include "window/sample_text.h"

class QKeyEvent;

// A box for a column of values, one value per line, that stays instant at a
// million lines: the text is a SampleText, one string with an index of where
// each line starts, and only the lines on screen are measured and drawn. Lines never
// wrap; the box scrolls sideways with the cursor. It keeps every character
// as typed or pasted; CR LF, a lone CR and the Unicode line and paragraph
// separators all become one line break.
//
// Editing is what a plain text box offers: typing, Backspace and Delete,
// Enter for a new line, the standard moves and selections by keyboard and
// mouse, cut, copy, paste, select all, undo and redo, and a context menu.
// Tab moves the focus on. Every edit is undoable; a big one (a pasted,
// cleared or replaced column) is kept as the only step before it, so memory
// holds no more than the column and the one it replaced, however often a
// column is replaced.
class SampleBox : public QAbstractScrollArea,
                  public AccessibleSampleText,
                  private mwu::SampleControl::Host {
  Q_OBJECT

 public:
  explicit SampleBox(QWidget* parent = nullptr);

  // The whole text, with LF between lines.
  [[nodiscard]] QString text() const;
  // Replaces the whole text; the undo history starts afresh.
  void setText(const QString& text);
  void clear() { setText({}); }
  [[nodiscard]] qsizetype lineCount() const { return model().lineCount(); }
  [[nodiscard]] qsizetype cursorPosition() const { return model().cursor(); }
  [[nodiscard]] QString selectedText() const;
  [[nodiscard]] bool isUndoAvailable() const { return model().canUndo(); }

  // What screen readers (and tests) read and edit the box through.
  [[nodiscard]] const mwu::SampleText& model() const override { return control_.text(); }
  // Replaces the characters from `start` to `end` with `text`, as one
  // undoable edit, and leaves the cursor after it.
  void replace(qsizetype start, qsizetype end, const QString& text) override;
  // Selects from `anchor` to `cursor` (none when they are equal).
  void select(qsizetype anchor, qsizetype cursor) override { control_.select(anchor, cursor); }
  // The character cell at `position` and the position nearest to `point`,
  // in the viewport's coordinates.
  [[nodiscard]] QWidget* textArea() const override { return viewport(); }
  [[nodiscard]] QRect characterRect(qsizetype position) const override;
  [[nodiscard]] qsizetype positionAt(QPoint point) const override;
  // Scrolls so that `position` is in view, without moving the cursor.
  void ensureVisible(qsizetype position) override { control_.ensureVisible(position); }

 signals:
  void textChanged();
  // An edit, or a paste of `pastedLines` lines (0: not a paste; -1: a paste
  // of a size not known), could not get the memory it needed; the box holds
  // what it held before.
  void outOfMemory(qsizetype pastedLines);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  using Command = mwu::SampleControl::Command;
  using Pos = mwu::SampleControl::Pos;

  // What the shared control asks of the widget.
  double measure(std::u16string_view characters) override;
  void scrolled() override;
  void edited() override;
  void cursorMoved(Pos cursor, Pos anchor) override;
  void ranOutOfMemory(long long pastedLines) override;
  void busy(bool on) override;
  void copyToClipboard(std::u16string_view text) override;
  [[nodiscard]] bool clipboardHasText() const override;
  void pasteFromClipboard() override;
  [[nodiscard]] Pos changeTextLimit() const override;

  [[nodiscard]] QRect cursorRect() const;

  void updateMetrics();
  void updateViewport();
  void updateScrollBars();
  void restartBlink();

  // Measuring does not change what the box shows.
  mutable mwu::SampleControl control_;
  int lineHeight_ = 1;
  int ascent_ = 1;
  std::optional<WaitCursor> wait_;  // while a long step runs
  QBasicTimer blink_;
  bool caretShown_ = true;
};

// The command a key gives a sample box, and whether it extends the
// selection; none for typing and for keys the box leaves to the window.
std::optional<std::pair<mwu::SampleControl::Command, bool>> SampleBoxCommandOf(
    const QKeyEvent& key);

#endif  // MWU_WINDOW_QT_SAMPLE_BOX_H
