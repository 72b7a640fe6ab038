/*
 * Gives screen readers access to any widget that implements AccessibleSampleText. A factory
 * installed once wraps such widgets in an accessible object that answers Qt's text and
 * editable-text interfaces from the box's SampleText and sends selections and edits back through
 * the box. Offsets from the reader are clamped into the text before use. The notify functions,
 * called by the box after edits and caret moves, turn SampleText's last change into insert, remove
 * or update events, then caret and selection events. They send nothing unless a reader is active.
 */
#include "window/qt/sample_box_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontInfo>
#include <QWidget>
#include <algorithm>
#include <new>

#include "window/sample_text.h"

namespace {

using mwu::SampleText;
using Unit = SampleText::Unit;

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Sentences are lines here: a column of values has no other.
Unit UnitOf(QAccessible::TextBoundaryType boundary) {
  // Sentence, line, paragraph and any other boundary all fall to Line.
  switch (boundary) {
    case QAccessible::CharBoundary:
      return Unit::Character;
    case QAccessible::WordBoundary:
      return Unit::Word;
    case QAccessible::NoBoundary:
      return Unit::Document;
    default:
      return Unit::Line;
  }
}

class SampleBoxAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
 public:
  SampleBoxAccessible(QWidget* widget, AccessibleSampleText* box)
      : QAccessibleWidget(widget, QAccessible::EditableText), box_(box) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // Without these casts Qt would not find the text interfaces on this object.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) {
      // Asks for no more than kReadAloudChars characters, so a huge column is not copied whole
      // into the value.
      return ToQString(model().textOf({0, mwu::kReadAloudChars}));
    }
    return QAccessibleWidget::text(t);
  }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.focusable = true;
    s.selectableText = true;
    return s;
  }

  // Text

  [[nodiscard]] QString text(int startOffset, int endOffset) const override {
    return ToQString(model().textOf({startOffset, endOffset}));
  }
  [[nodiscard]] int characterCount() const override { return int(model().size()); }
  [[nodiscard]] int cursorPosition() const override { return int(model().cursor()); }
  // Equal anchor and cursor move the caret and clear any selection.
  void setCursorPosition(int position) override { box()->select(position, position); }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !model().hasSelection()) return;
    *startOffset = int(model().selectionStart());
    *endOffset = int(model().selectionEnd());
  }
  [[nodiscard]] int selectionCount() const override { return model().hasSelection() ? 1 : 0; }
  // There is one selection at most, so adding one replaces it.
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int selectionIndex) override {
    // Collapses the selection onto the caret.
    if (selectionIndex == 0) box()->select(model().cursor(), model().cursor());
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex == 0) box()->select(startOffset, endOffset);
  }

  [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                     int* startOffset, int* endOffset) const override {
    return unitText(model().unitAt(clamped(offset), UnitOf(boundary)), startOffset, endOffset);
  }
  [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                         int* startOffset, int* endOffset) const override {
    const Unit unit = UnitOf(boundary);
    // Finds the unit holding the offset, then the unit holding the character just before its
    // start. At the very start there is none, and −1, −1 is returned.
    const SampleText::Range at = model().unitAt(clamped(offset), unit);
    if (at.start == 0) return none(startOffset, endOffset);
    return unitText(model().unitAt(at.start - 1, unit), startOffset, endOffset);
  }
  [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                        int* startOffset, int* endOffset) const override {
    const Unit unit = UnitOf(boundary);
    const SampleText::Range at = model().unitAt(clamped(offset), unit);
    // A unit reaching the end of the text has nothing after it; otherwise the next unit is the one
    // starting at this unit's end.
    if (at.end >= model().size()) return none(startOffset, endOffset);
    return unitText(model().unitAt(at.end, unit), startOffset, endOffset);
  }

  [[nodiscard]] QRect characterRect(int offset) const override {
    const QRect inBox = box()->characterRect(clamped(offset));
    // Qt expects screen coordinates, so the box's rectangle is mapped from the text area.
    return {box()->textArea()->mapToGlobal(inBox.topLeft()), inBox.size()};
  }
  [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
    const QPoint inBox = box()->textArea()->mapFromGlobal(point);
    // A point outside the text area gives −1, not the nearest position.
    if (!box()->textArea()->rect().contains(inBox)) return -1;
    return int(box()->positionAt(inBox));
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    // The start is brought into view last, so it wins when both ends cannot fit.
    box()->ensureVisible(clamped(endIndex));
    box()->ensureVisible(clamped(startIndex));
  }
  // One font for the whole text.
  [[nodiscard]] QString attributes(int /*offset*/, int* startOffset,
                                   int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    // QFontInfo gives the font actually resolved, reported as one run over the whole text; weight
    // is only bold or normal.
    const QFontInfo font(widget()->font());
    return QStringLiteral("font-family:\"%1\";font-size:%2pt;font-weight:%3;")
        .arg(font.family())
        .arg(font.pointSizeF())
        .arg(font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"));
  }

  // Editing, each step undoable as the user's own.

  void insertText(int offset, const QString& text) override {
    // Inserting is a replace of an empty range, so it is undoable like a typed edit.
    box()->replace(clamped(offset), clamped(offset), text);
  }
  void deleteText(int startOffset, int endOffset) override {
    box()->replace(clamped(startOffset), clamped(endOffset), {});
  }
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    box()->replace(clamped(startOffset), clamped(endOffset), text);
  }

 private:
  [[nodiscard]] AccessibleSampleText* box() const { return box_; }
  [[nodiscard]] const SampleText& model() const { return box_->model(); }
  [[nodiscard]] qsizetype clamped(int offset) const {
    // Offsets from a reader may be negative or past the end; they are held to 0 through size.
    return std::clamp<qsizetype>(offset, 0, model().size());
  }
  [[nodiscard]] QString unitText(SampleText::Range range, int* startOffset, int* endOffset) const {
    *startOffset = int(range.start);
    *endOffset = int(range.end);
    return ToQString(model().textOf(range));
  }
  static QString none(int* startOffset, int* endOffset) {
    *startOffset = *endOffset = -1;
    return {};
  }

  AccessibleSampleText* box_;
};

QAccessibleInterface* SampleBoxAccessibleFactory(const QString& /*className*/, QObject* object) {
  // Other objects get nullptr, so Qt tries its other factories. isWidgetType is checked before the
  // static_cast to QWidget.
  auto* box = dynamic_cast<AccessibleSampleText*>(object);
  if (box == nullptr || !object->isWidgetType()) return nullptr;
  return new SampleBoxAccessible(static_cast<QWidget*>(object), box);
}

QString Capped(std::u16string_view text) {
  return ToQString(text.substr(0, static_cast<std::size_t>(mwu::kReadAloudChars)));
}

// Tells what the last edit changed.
void NotifyChange(QWidget* box, const SampleText& model) {
  // Typing "x" (0 removed, 1 inserted) gives an insert event. Deleting "abc" with all three
  // characters in removedText gives a remove event. When removedText holds fewer characters than
  // were removed, or an insertion exceeds kReadAloudChars, a capped update event is sent instead.
  const SampleText::Change& change = model.lastChange();
  const std::u16string_view inserted = model.textOf({change.at, change.at + change.inserted});
  const bool removedWhole = change.removed == SampleText::Pos(change.removedText.size());
  if (change.removed == 0 && change.inserted > 0 && change.inserted <= mwu::kReadAloudChars) {
    QAccessibleTextInsertEvent event(box, int(change.at), ToQString(inserted));
    QAccessible::updateAccessibility(&event);
  } else if (change.inserted == 0 && change.removed > 0 && removedWhole) {
    QAccessibleTextRemoveEvent event(box, int(change.at), ToQString(change.removedText));
    QAccessible::updateAccessibility(&event);
  } else if (change.inserted > 0 || change.removed > 0) {
    // A paste over a selection, a replaced column, an undo: what went and
    // what came, each capped.
    QAccessibleTextUpdateEvent event(box, int(change.at), Capped(change.removedText),
                                     Capped(inserted));
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace

// True only while Qt's accessibility is active.
bool ScreenReaderListening() { return QAccessible::isActive(); }

void InstallSampleBoxAccessible() {
  // A function-local static runs its initializer only once, even when boxes are built from several
  // threads.
  static const bool installed = [] {
    QAccessible::installFactory(SampleBoxAccessibleFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

void NotifyTextEdited(QWidget* box, const SampleText& model) {
  // Without a listener no strings are built, so big edits cost nothing here.
  if (!ScreenReaderListening()) return;
  try {
    NotifyChange(box, model);
  } catch (const std::bad_alloc&) {
    // Too little memory to describe the change: the screen reader is told
    // only where the caret is.
  }
  // Sent even when describing the change ran out of memory, so the reader still follows the caret.
  QAccessibleTextCursorEvent moved(box, int(model.cursor()));
  QAccessible::updateAccessibility(&moved);
}

void NotifyCursorMoved(QWidget* box, const SampleText& model, qsizetype oldCursor,
                       qsizetype oldAnchor) {
  if (!ScreenReaderListening()) return;
  // A caret event only when the caret itself moved.
  if (model.cursor() != oldCursor) {
    QAccessibleTextCursorEvent moved(box, int(model.cursor()));
    QAccessible::updateAccessibility(&moved);
  }
  const bool wasSelected = oldCursor != oldAnchor;
  const bool changed = model.cursor() != oldCursor || model.anchor() != oldAnchor;
  // A selection event is sent when something moved and a selection existed before or exists now.
  // Moving the caret with no selection on either side sends none.
  if (changed && (wasSelected || model.hasSelection())) {
    QAccessibleTextSelectionEvent selected(box, int(model.selectionStart()),
                                           int(model.selectionEnd()));
    QAccessible::updateAccessibility(&selected);
  }
}
