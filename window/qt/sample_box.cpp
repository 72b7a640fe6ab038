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
#include <optional>
#include <utility>

#include "window/display.h"
#include "window/qt/sample_box_accessible.h"
#include "window/qt/wait_cursor.h"

namespace {

constexpr int kMargin = 4;  // pixels between the frame and the text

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

QString SampleBox::text() const { return ToQString(model().text()); }

void SampleBox::setText(const QString& text) { control_.setText(View(text)); }

void SampleBox::clear() { setText({}); }

QString SampleBox::selectedText() const { return ToQString(model().selectedText()); }

void SampleBox::replace(qsizetype start, qsizetype end, const QString& text) {
  control_.replace(start, end, View(text));
}

void SampleBox::select(qsizetype anchor, qsizetype cursor) { control_.select(anchor, cursor); }

void SampleBox::undo() { control_.run(Command::Undo); }
void SampleBox::redo() { control_.run(Command::Redo); }
void SampleBox::selectAll() { control_.run(Command::SelectAll); }
void SampleBox::copy() const { control_.run(Command::Copy); }
void SampleBox::cut() { control_.run(Command::Cut); }
void SampleBox::paste() { control_.run(Command::Paste); }

// What the shared control asks of the box.

void SampleBox::edited() {
  updateScrollBars();
  ensureCursorVisible();
  restartBlink();
  viewport()->update();
  NotifyTextEdited(this);
  emit textChanged();
}

void SampleBox::cursorMoved(Pos cursor, Pos anchor) {
  ensureCursorVisible();
  restartBlink();
  viewport()->update();
  NotifyCursorMoved(this, cursor, anchor);
}

void SampleBox::ranOutOfMemory(long long pastedLines) { emit outOfMemory(qsizetype(pastedLines)); }

void SampleBox::busy(bool on) {
  if (on && busy_++ == 0) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  if (!on && --busy_ == 0) QGuiApplication::restoreOverrideCursor();
}

void SampleBox::copyToClipboard(std::u16string_view text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
}

bool SampleBox::clipboardHasText() const {
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  return clip != nullptr && clip->hasText();
}

void SampleBox::pasteFromClipboard() {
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
  control_.paste(View(pasted));
}

SampleBox::Pos SampleBox::changeTextLimit() const {
  return ScreenReaderListening() ? mwu::kReadAloudChars : 0;
}

void SampleBox::scrollLines(Pos lines) {
  verticalScrollBar()->setValue(verticalScrollBar()->value() + int(lines));
}

// Positions and measures

// The width of the character at `position`, without kerning, as the box
// draws: a surrogate pair whole at its first half, its second half 0 wide.
double SampleBox::advance(Pos position) {
  const std::u16string& text = model().text();
  const char16_t c = text[static_cast<std::size_t>(position)];
  if (c < 128) return asciiAdvance_[c];
  if ((c & 0xFC00) == 0xDC00) return 0;
  const bool pair = (c & 0xFC00) == 0xD800 && static_cast<std::size_t>(position) + 1 < text.size();
  const char32_t key =
      pair ? (char32_t(c) << 16) | text[static_cast<std::size_t>(position) + 1] : c;
  QHash<char32_t, qreal>& others = OtherAdvances(font());
  auto it = others.constFind(key);
  if (it == others.cend()) {
    QFont f = font();
    f.setKerning(false);
    const QString shown = ToQString(
        std::u16string_view(text).substr(static_cast<std::size_t>(position), pair ? 2 : 1));
    it = others.insert(key, QFontMetricsF(f).horizontalAdvance(shown));
  }
  return *it;
}

qsizetype SampleBox::positionAt(QPoint point) const {
  const qsizetype line =
      std::clamp<qsizetype>(verticalScrollBar()->value() + (point.y() - kMargin) / lineHeight_, 0,
                            model().lineCount() - 1);
  return positionAtX(line, point.x() - kMargin + horizontalScrollBar()->value());
}

int SampleBox::visibleLines() const {
  return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

QRect SampleBox::characterRect(qsizetype position) const {
  const qsizetype line = model().lineOf(position);
  const qreal x = xAt(position);
  const qreal next = position < model().lineEnd(line) ? xAt(model().nextPosition(position)) : x + 1;
  const int left = kMargin + qRound(x) - horizontalScrollBar()->value();
  const int top = kMargin + int(line - verticalScrollBar()->value()) * lineHeight_;
  return {left, top, std::max(1, qRound(next) - qRound(x)), lineHeight_};
}

void SampleBox::ensureVisible(qsizetype position) {
  const qsizetype line = model().lineOf(position);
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
  const qsizetype line = model().lineOf(model().cursor());
  const int x = kMargin + qRound(xAt(model().cursor())) - horizontalScrollBar()->value();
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
}

void SampleBox::updateScrollBars() {
  const int lines = visibleLines();
  QScrollBar* vertical = verticalScrollBar();
  vertical->setPageStep(lines);
  vertical->setRange(
      0, int(std::min<qsizetype>(INT_MAX, std::max<qsizetype>(0, model().lineCount() - lines))));
  QScrollBar* horizontal = horizontalScrollBar();
  const int width = viewport()->width() - 2 * kMargin;
  horizontal->setPageStep(std::max(1, width));
  const qreal overflow = std::min<qreal>(INT_MAX, control_.widestLine() + 2 - width);
  horizontal->setRange(0, std::max(0, qCeil(overflow)));
}

void SampleBox::ensureCursorVisible() { ensureVisible(model().cursor()); }

// Keyboard: Qt's standard keys decoded into the control's commands.

namespace {

using Command = mwu::SampleControl::Command;

struct KeyCommand {
  QKeySequence::StandardKey key;
  Command command;
  bool extend;
};

constexpr KeyCommand kKeyCommands[] = {
    {QKeySequence::MoveToNextChar, Command::NextChar, false},
    {QKeySequence::SelectNextChar, Command::NextChar, true},
    {QKeySequence::MoveToPreviousChar, Command::PreviousChar, false},
    {QKeySequence::SelectPreviousChar, Command::PreviousChar, true},
    {QKeySequence::MoveToNextWord, Command::NextWord, false},
    {QKeySequence::SelectNextWord, Command::NextWord, true},
    {QKeySequence::MoveToPreviousWord, Command::PreviousWord, false},
    {QKeySequence::SelectPreviousWord, Command::PreviousWord, true},
    {QKeySequence::MoveToNextLine, Command::NextLine, false},
    {QKeySequence::SelectNextLine, Command::NextLine, true},
    {QKeySequence::MoveToPreviousLine, Command::PreviousLine, false},
    {QKeySequence::SelectPreviousLine, Command::PreviousLine, true},
    {QKeySequence::MoveToNextPage, Command::NextPage, false},
    {QKeySequence::SelectNextPage, Command::NextPage, true},
    {QKeySequence::MoveToPreviousPage, Command::PreviousPage, false},
    {QKeySequence::SelectPreviousPage, Command::PreviousPage, true},
    {QKeySequence::MoveToStartOfLine, Command::LineStart, false},
    {QKeySequence::SelectStartOfLine, Command::LineStart, true},
    {QKeySequence::MoveToEndOfLine, Command::LineEnd, false},
    {QKeySequence::SelectEndOfLine, Command::LineEnd, true},
    {QKeySequence::MoveToStartOfDocument, Command::DocumentStart, false},
    {QKeySequence::SelectStartOfDocument, Command::DocumentStart, true},
    {QKeySequence::MoveToEndOfDocument, Command::DocumentEnd, false},
    {QKeySequence::SelectEndOfDocument, Command::DocumentEnd, true},
    {QKeySequence::SelectAll, Command::SelectAll, false},
    {QKeySequence::Copy, Command::Copy, false},
    {QKeySequence::Cut, Command::Cut, false},
    {QKeySequence::Paste, Command::Paste, false},
    {QKeySequence::Undo, Command::Undo, false},
    {QKeySequence::DeleteStartOfWord, Command::DeleteWordBackward, false},
    {QKeySequence::DeleteEndOfWord, Command::DeleteWordForward, false},
};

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

// The command a key gives, if any (typing aside).
std::optional<std::pair<Command, bool>> CommandOf(const QKeyEvent& key) {
  for (const KeyCommand& k : kKeyCommands) {
    if (key.matches(k.key)) return std::pair{k.command, k.extend};
  }
  if (isRedo(key)) return std::pair{Command::Redo, false};
  if (key.key() == Qt::Key_Backspace) return std::pair{Command::Backspace, false};
  if (key.matches(QKeySequence::Delete)) return std::pair{Command::DeleteForward, false};
  // Enter starts a line, with Ctrl or Shift as well.
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    return std::pair{Command::NewLine, false};
  }
  return std::nullopt;
}

// The key shown beside each menu entry.
QKeySequence ShortcutOf(Command command) {
  switch (command) {
    case Command::Undo:
      return QKeySequence::Undo;
    case Command::Redo:
      return QKeySequence::Redo;
    case Command::Cut:
      return QKeySequence::Cut;
    case Command::Copy:
      return QKeySequence::Copy;
    case Command::Paste:
      return QKeySequence::Paste;
    case Command::DeleteSelection:
      return QKeySequence::Delete;
    case Command::SelectAll:
      return QKeySequence::SelectAll;
    default:
      return {};
  }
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
  if (const auto command = CommandOf(*event)) {
    control_.run(command->first, command->second);
  } else if (const QString typed = event->text();
             !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) {
               return c.isPrint() || c.isSurrogate();
             })) {
    control_.type(View(typed));
  } else {
    event->ignore();
  }
}

void SampleBox::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
    control_.replace(model().selectionStart(), model().selectionEnd(), View(event->commitString()));
  }
  event->accept();
}

QVariant SampleBox::inputMethodQuery(Qt::InputMethodQuery query) const {
  const mwu::SampleText& text = model();
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return cursorRect();
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return int(text.cursor() - text.lineStart(text.lineOf(text.cursor())));
    case Qt::ImAnchorPosition:
      return int(std::clamp<qsizetype>(text.anchor() - text.lineStart(text.lineOf(text.cursor())),
                                       0, INT_MAX));
    case Qt::ImSurroundingText: {
      const qsizetype line = text.lineOf(text.cursor());
      return ToQString(
          std::u16string_view(text.text())
              .substr(static_cast<std::size_t>(text.lineStart(line)),
                      static_cast<std::size_t>(text.lineEnd(line) - text.lineStart(line))));
    }
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// Mouse

void SampleBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  control_.press(positionAt(event->position().toPoint()),
                 (event->modifiers() & Qt::ShiftModifier) != 0);
}

void SampleBox::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) == 0) return;
  control_.drag(positionAt(event->position().toPoint()));
}

void SampleBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  control_.doubleClick(positionAt(event->position().toPoint()));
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
  for (const mwu::SampleControl::MenuEntry& entry : control_.menu()) {
    if (entry.label == nullptr) {
      menu->addSeparator();
      continue;
    }
    const Command command = entry.command;
    QAction* action = menu->addAction(tr(entry.label), ShortcutOf(command), this,
                                      [this, command] { control_.run(command); });
    action->setEnabled(entry.enabled);
  }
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
    control_.fontChanged();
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
  const qsizetype last = std::min<qsizetype>(model().lineCount() - 1, first + visibleLines());
  const qsizetype selFrom = std::min(model().cursor(), model().anchor());
  const qsizetype selTo = std::max(model().cursor(), model().anchor());
  for (qsizetype line = first; line <= last; ++line) {
    const int top = kMargin + int(line - first) * lineHeight_;
    const qsizetype start = model().lineStart(line);
    const qsizetype end = model().lineEnd(line);
    // The characters from just left of the box to just right of it.
    qsizetype from = positionAtX(line, scrolledX - kMargin);
    if (from > start) from = model().previousPosition(from);
    const qreal fromX = xAt(from);
    qsizetype to = positionAtX(line, scrolledX + width);
    to = std::min<qsizetype>(end, model().nextPosition(to));
    const QString shown =
        ToQString(std::u16string_view(model().text())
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
