#include "window/qt/sample_box.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <algorithm>
#include <new>

#include "window/display.h"
#include "window/qt/sample_box_accessible.h"
#include "window/qt/wait_cursor.h"

namespace {

constexpr int kMargin = 4;  // pixels between the frame and the text
// Edits of this many characters show the wait cursor.
constexpr qsizetype kBusyChars = 100'000;

std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Per-character widths of characters beyond ASCII, for every box.
QHash<char32_t, qreal>& OtherAdvances(const QFont& font) {
  static QHash<QString, QHash<char32_t, qreal>> byFont;
  return byFont[font.key()];
}

}  // namespace

SampleBox::SampleBox(QWidget* parent) : QAbstractScrollArea(parent) {
  InstallSampleBoxAccessible();
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
          qOverload<>(&QWidget::update));
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(),
          qOverload<>(&QWidget::update));
  updateMetrics();
}

// Text

QString SampleBox::text() const { return ToQString(model_.text()); }

void SampleBox::setText(const QString& text) {
  edit(text.size() + model_.size(), [&] { model_.setText(View(text)); });
}

void SampleBox::clear() { setText({}); }

QString SampleBox::selectedText() const { return ToQString(model_.selectedText()); }

template <typename Edit>
void SampleBox::edit(qsizetype size, Edit edit) {
  try {
    const WaitCursor wait(size >= kBusyChars);
    model_.setChangeTextLimit(ScreenReaderListening() ? mwu::kReadAloudChars : 0);
    edit();
  } catch (const std::bad_alloc&) {
    emit outOfMemory(pastingLines_);
    return;
  }
  textEdited();
}

void SampleBox::replace(qsizetype start, qsizetype end, const QString& text) {
  model_.select(start, end);
  insertTyped(text);
}

void SampleBox::select(qsizetype anchor, qsizetype cursor) {
  const qsizetype oldCursor = model_.cursor();
  const qsizetype oldAnchor = model_.anchor();
  model_.select(anchor, cursor);
  ensureCursorVisible();
  restartBlink();
  viewport()->update();
  NotifyCursorMoved(this, oldCursor, oldAnchor);
}

void SampleBox::insertTyped(const QString& typed, Merge merge) {
  edit(typed.size() + model_.selectionEnd() - model_.selectionStart(),
       [&] { model_.insert(View(typed), merge); });
}

void SampleBox::removeSelection() {
  if (model_.hasSelection()) insertTyped({});
}

void SampleBox::undo() {
  edit(0, [this] { model_.undo(); });
}

void SampleBox::redo() {
  edit(0, [this] { model_.redo(); });
}

void SampleBox::textEdited() {
  walk_.forget();
  goalX_ = -1;
  widestLine_ = 0;
  for (const std::size_t line : model_.longestLines()) {
    widestLine_ = std::max(widestLine_, xAt(model_.lineEnd(qsizetype(line))));
    walk_.forget();
  }
  updateScrollBars();
  ensureCursorVisible();
  restartBlink();
  viewport()->update();
  NotifyTextEdited(this);
  emit textChanged();
}

// Positions and measures

QChar SampleBox::charAt(qsizetype position) const {
  return {model_.text()[static_cast<std::size_t>(position)]};
}

qreal SampleBox::advance(QChar c) const {
  if (c.unicode() < 128) return asciiAdvance_[c.unicode()];
  QHash<char32_t, qreal>& others = OtherAdvances(font());
  auto it = others.constFind(c.unicode());
  if (it == others.cend()) {
    QFont f = font();
    f.setKerning(false);
    it = others.insert(c.unicode(), QFontMetricsF(f).horizontalAdvance(c));
  }
  return *it;
}

// x of `position` within its line, from the line's start, in pixels. Widths
// are the sum of each character's own width: the box draws without kerning,
// so this is where the text is drawn.
qreal SampleBox::xAt(qsizetype position) const {
  return walk_.xAt(model_, position, [this](qsizetype p) { return advance(charAt(p)); });
}

// The position on `line` nearest to `x`.
qsizetype SampleBox::positionAtX(qsizetype line, qreal x) const {
  return walk_.positionAtX(model_, line, x, [this](qsizetype p) { return advance(charAt(p)); });
}

qsizetype SampleBox::positionAt(QPoint point) const {
  const qsizetype line =
      std::clamp<qsizetype>(verticalScrollBar()->value() + (point.y() - kMargin) / lineHeight_, 0,
                            model_.lineCount() - 1);
  return positionAtX(line, point.x() - kMargin + horizontalScrollBar()->value());
}

int SampleBox::visibleLines() const {
  return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

QRect SampleBox::characterRect(qsizetype position) const {
  const qsizetype line = model_.lineOf(position);
  const qreal x = xAt(position);
  const qreal next = position < model_.lineEnd(line) ? xAt(model_.nextPosition(position)) : x + 1;
  const int left = kMargin + qRound(x) - horizontalScrollBar()->value();
  const int top = kMargin + int(line - verticalScrollBar()->value()) * lineHeight_;
  return {left, top, std::max(1, qRound(next) - qRound(x)), lineHeight_};
}

void SampleBox::ensureVisible(qsizetype position) {
  const qsizetype line = model_.lineOf(position);
  QScrollBar* vertical = verticalScrollBar();
  if (line < vertical->value()) {
    vertical->setValue(int(line));
  } else if (line >= vertical->value() + visibleLines()) {
    vertical->setValue(int(line - visibleLines() + 1));
  }
  QScrollBar* horizontal = horizontalScrollBar();
  const int x = qRound(xAt(position));
  const int width = viewport()->width() - 2 * kMargin;
  if (x < horizontal->value()) {
    horizontal->setValue(std::max(0, x - width / 4));
  } else if (x > horizontal->value() + width - 1) {
    horizontal->setValue(x - width + width / 4);
  }
}

QRect SampleBox::cursorRect() const {
  const qsizetype line = model_.lineOf(model_.cursor());
  const int x = kMargin + qRound(xAt(model_.cursor())) - horizontalScrollBar()->value();
  const int y = kMargin + int(line - verticalScrollBar()->value()) * lineHeight_;
  return {x, y, 1, lineHeight_};
}

void SampleBox::updateMetrics() {
  QFont f = font();
  f.setKerning(false);
  const QFontMetricsF metrics(f);
  for (char16_t c = 0; c < 128; ++c) asciiAdvance_[c] = metrics.horizontalAdvance(QChar(c));
  lineHeight_ = std::max(1, qCeil(metrics.lineSpacing()));
  ascent_ = qCeil(metrics.ascent());
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(qCeil(metrics.averageCharWidth()) * 2);
  walk_.forget();
}

void SampleBox::updateScrollBars() {
  const int lines = visibleLines();
  QScrollBar* vertical = verticalScrollBar();
  vertical->setPageStep(lines);
  vertical->setRange(
      0, int(std::min<qsizetype>(INT_MAX, std::max<qsizetype>(0, model_.lineCount() - lines))));
  QScrollBar* horizontal = horizontalScrollBar();
  const int width = viewport()->width() - 2 * kMargin;
  horizontal->setPageStep(std::max(1, width));
  const qreal overflow = std::min<qreal>(INT_MAX, widestLine_ + 2 - width);
  horizontal->setRange(0, std::max(0, qCeil(overflow)));
}

void SampleBox::ensureCursorVisible() { ensureVisible(model_.cursor()); }

// Cursor and selection

void SampleBox::moveCursor(qsizetype position, bool keepAnchor) {
  select(keepAnchor ? model_.anchor() : position, position);
}

void SampleBox::selectAll() {
  model_.select(0, 0);
  moveCursor(model_.size(), true);
}

void SampleBox::copy() const {
  if (model_.hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

void SampleBox::cut() {
  if (!model_.hasSelection()) return;
  copy();
  removeSelection();
}

void SampleBox::paste() {
  const WaitCursor wait(true);
  QString pasted;
  try {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) return;
    pasted = data->text();
  } catch (const std::bad_alloc&) {
    emit outOfMemory(-1);
    return;
  }
  pastingLines_ = pasted.count(QLatin1Char('\n')) + (pasted.endsWith(QLatin1Char('\n')) ? 0 : 1);
  insertTyped(pasted);
  pastingLines_ = 0;
}

// Keyboard

bool SampleBox::handleMove(QKeyEvent* event) {
  struct Move {
    QKeySequence::StandardKey move, select;
  };
  static const Move kMoves[] = {
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
  };
  for (const Move& m : kMoves) {
    const bool select = event->matches(m.select);
    if (!select && !event->matches(m.move)) continue;
    const qsizetype line = model_.lineOf(model_.cursor());
    auto toLine = [&](qsizetype target) {
      if (goalX_ < 0) goalX_ = xAt(model_.cursor());
      const qreal goal = goalX_;
      moveCursor(positionAtX(std::clamp<qsizetype>(target, 0, model_.lineCount() - 1), goal),
                 select);
      goalX_ = goal;
    };
    const qsizetype page = visibleLines();
    switch (m.move) {
      case QKeySequence::MoveToNextChar:
        // Without Shift, Right ends a selection at its end.
        moveCursor(select || model_.cursor() == model_.anchor()
                       ? model_.nextPosition(model_.cursor())
                       : std::max(model_.cursor(), model_.anchor()),
                   select);
        break;
      case QKeySequence::MoveToPreviousChar:
        moveCursor(select || model_.cursor() == model_.anchor()
                       ? model_.previousPosition(model_.cursor())
                       : std::min(model_.cursor(), model_.anchor()),
                   select);
        break;
      case QKeySequence::MoveToNextWord:
        moveCursor(model_.wordEnd(model_.cursor()), select);
        break;
      case QKeySequence::MoveToPreviousWord:
        moveCursor(model_.wordStart(model_.cursor()), select);
        break;
      case QKeySequence::MoveToNextLine:
        if (line + 1 < model_.lineCount())
          toLine(line + 1);
        else
          moveCursor(model_.size(), select);
        break;
      case QKeySequence::MoveToPreviousLine:
        if (line > 0)
          toLine(line - 1);
        else
          moveCursor(0, select);
        break;
      case QKeySequence::MoveToNextPage:
        verticalScrollBar()->setValue(verticalScrollBar()->value() + int(page));
        toLine(line + page);
        break;
      case QKeySequence::MoveToPreviousPage:
        verticalScrollBar()->setValue(verticalScrollBar()->value() - int(page));
        toLine(line - page);
        break;
      case QKeySequence::MoveToStartOfLine:
        moveCursor(model_.lineStart(line), select);
        break;
      case QKeySequence::MoveToEndOfLine:
        moveCursor(model_.lineEnd(line), select);
        break;
      case QKeySequence::MoveToStartOfDocument:
        moveCursor(0, select);
        break;
      default:
        moveCursor(model_.size(), select);
        break;
    }
    return true;
  }
  return false;
}

namespace {

// Ctrl with a letter is a command, whatever text the platform gives the key;
// Ctrl with Alt is AltGr on Windows, which types characters.
bool isControlChord(const QKeyEvent& key) {
  return (key.modifiers() & Qt::ControlModifier) != 0 && (key.modifiers() & Qt::AltModifier) == 0;
}

// Redo is Ctrl+Shift+Z here and Ctrl+Y on Windows; both redo in either
// place, as users move between the two.
bool isRedo(const QKeyEvent& key) {
  return key.matches(QKeySequence::Redo) ||
         (key.key() == Qt::Key_Y &&
          (key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                              Qt::MetaModifier)) == Qt::ControlModifier);
}

}  // namespace

bool SampleBox::event(QEvent* event) {
  // Keys the box uses itself are not taken as window shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
        key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Undo) || isRedo(*key) ||
        key->matches(QKeySequence::SelectAll) ||
        (!key->text().isEmpty() && key->text().at(0).isPrint() && !isControlChord(*key))) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void SampleBox::keyPressEvent(QKeyEvent* event) {
  if (handleMove(event)) return;
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (event->matches(QKeySequence::Copy)) {
    copy();
  } else if (event->matches(QKeySequence::Cut)) {
    cut();
  } else if (event->matches(QKeySequence::Paste)) {
    paste();
  } else if (event->matches(QKeySequence::Undo)) {
    undo();
  } else if (isRedo(*event)) {
    redo();
  } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
    edit(0, [this] { model_.deleteWordBackward(); });
  } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
    edit(0, [this] { model_.deleteWordForward(); });
  } else if (event->key() == Qt::Key_Backspace) {
    edit(0, [this] { model_.backspace(); });
  } else if (event->matches(QKeySequence::Delete)) {
    edit(model_.selectionEnd() - model_.selectionStart(), [this] { model_.deleteForward(); });
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    insertTyped(QStringLiteral("\n"));
  } else if (const QString typed = event->text();
             !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) {
               return c.isPrint() || c.isSurrogate();
             })) {
    insertTyped(typed, Merge::Typing);
  } else {
    event->ignore();
  }
}

void SampleBox::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
    insertTyped(event->commitString());
  }
  event->accept();
}

QVariant SampleBox::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return cursorRect();
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return int(model_.cursor() - model_.lineStart(model_.lineOf(model_.cursor())));
    case Qt::ImAnchorPosition:
      return int(std::clamp<qsizetype>(
          model_.anchor() - model_.lineStart(model_.lineOf(model_.cursor())), 0, INT_MAX));
    case Qt::ImSurroundingText: {
      const qsizetype line = model_.lineOf(model_.cursor());
      return ToQString(
          std::u16string_view(model_.text())
              .substr(static_cast<std::size_t>(model_.lineStart(line)),
                      static_cast<std::size_t>(model_.lineEnd(line) - model_.lineStart(line))));
    }
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// Mouse

void SampleBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  goalX_ = -1;
  moveCursor(positionAt(event->position().toPoint()),
             (event->modifiers() & Qt::ShiftModifier) != 0);
}

void SampleBox::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) == 0) return;
  moveCursor(positionAt(event->position().toPoint()), true);
}

void SampleBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const qsizetype at = positionAt(event->position().toPoint());
  const qsizetype line = model_.lineOf(at);
  const qsizetype start = std::max(model_.wordStart(at), model_.lineStart(line));
  model_.select(start, start);
  moveCursor(std::min(model_.wordEnd(start), model_.lineEnd(line)), true);
}

void SampleBox::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // From the keyboard (the Menu key, Shift+F10): below the caret.
  menu->popup(event->reason() == QContextMenuEvent::Keyboard
                  ? viewport()->mapToGlobal(cursorRect().bottomLeft())
                  : event->globalPos());
}

QMenu* SampleBox::createContextMenu() {
  auto* menu = new QMenu(this);
  const bool selected = model_.cursor() != model_.anchor();
  auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto slot) {
    QAction* action = menu->addAction(text, QKeySequence(key), this, slot);
    action->setEnabled(enabled);
  };
  add(tr("&Undo"), QKeySequence::Undo, model_.canUndo(), &SampleBox::undo);
  add(tr("&Redo"), QKeySequence::Redo, model_.canRedo(), &SampleBox::redo);
  menu->addSeparator();
  add(tr("Cu&t"), QKeySequence::Cut, selected, &SampleBox::cut);
  add(tr("&Copy"), QKeySequence::Copy, selected, &SampleBox::copy);
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  add(tr("&Paste"), QKeySequence::Paste, clip != nullptr && clip->hasText(), &SampleBox::paste);
  add(tr("Delete"), QKeySequence::Delete, selected, &SampleBox::removeSelection);
  menu->addSeparator();
  add(tr("Select All"), QKeySequence::SelectAll, model_.size() > 0, &SampleBox::selectAll);
  return menu;
}

// Focus, size, font, caret

void SampleBox::focusInEvent(QFocusEvent* event) {
  restartBlink();
  viewport()->update();
  QAbstractScrollArea::focusInEvent(event);
}

void SampleBox::focusOutEvent(QFocusEvent* event) {
  blink_.stop();
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(event);
}

void SampleBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void SampleBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    updateMetrics();
    textEdited();
  }
  QAbstractScrollArea::changeEvent(event);
}

void SampleBox::restartBlink() {
  caretShown_ = true;
  const int interval = QGuiApplication::styleHints()->cursorFlashTime() / 2;
  if (hasFocus() && interval > 0) {
    blink_.start(interval, this);
  } else {
    blink_.stop();
  }
}

void SampleBox::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink_.timerId()) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  caretShown_ = !caretShown_;
  viewport()->update(cursorRect().adjusted(-1, 0, 1, 0));
}

// Painting: only the lines on screen, and of each only the characters within
// the box.

void SampleBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  QFont f = font();
  f.setKerning(false);
  painter.setFont(f);
  const QPalette& colours = palette();
  const int scrolledX = horizontalScrollBar()->value();
  const int width = viewport()->width();
  const qsizetype first = verticalScrollBar()->value();
  const qsizetype last = std::min<qsizetype>(model_.lineCount() - 1, first + visibleLines());
  const qsizetype selFrom = std::min(model_.cursor(), model_.anchor());
  const qsizetype selTo = std::max(model_.cursor(), model_.anchor());
  for (qsizetype line = first; line <= last; ++line) {
    const int top = kMargin + int(line - first) * lineHeight_;
    const qsizetype start = model_.lineStart(line);
    const qsizetype end = model_.lineEnd(line);
    // The characters from just left of the box to just right of it.
    qsizetype from = positionAtX(line, scrolledX - kMargin);
    if (from > start) from = model_.previousPosition(from);
    const qreal fromX = xAt(from);
    qsizetype to = positionAtX(line, scrolledX + width);
    to = std::min<qsizetype>(end, model_.nextPosition(to));
    const QString shown =
        ToQString(std::u16string_view(model_.text())
                      .substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    const QPointF origin(kMargin + fromX - scrolledX, top + ascent_);
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(origin, shown);

    const qsizetype a = std::max(selFrom, start);
    const qsizetype b = std::min(selTo, end);
    const bool breakSelected = selFrom <= end && selTo > end;  // the line break itself
    if (a < b || breakSelected) {
      const qreal left = kMargin + xAt(std::max(a, from)) - scrolledX;
      const qreal right = kMargin + xAt(std::max(b, from)) - scrolledX + (breakSelected ? 4 : 0);
      const QRectF band(left, top, right - left, lineHeight_);
      painter.fillRect(band, colours.color(QPalette::Highlight));
      painter.save();
      painter.setClipRect(band);
      painter.setPen(colours.color(QPalette::HighlightedText));
      painter.drawText(origin, shown);
      painter.restore();
    }
  }
  if (hasFocus() && caretShown_) painter.fillRect(cursorRect(), colours.color(QPalette::Text));
}
