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
#include <QSignalBlocker>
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
  // The scroll bars move the view; the view moves them.
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      control_.scrollTo(verticalScrollBar()->value(), horizontalScrollBar()->value());
      viewport()->update();
    });
  }
  updateMetrics();
  updateViewport();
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
  restartBlink();
  viewport()->update();
  NotifyTextEdited(this, model());
  emit textChanged();
}

void SampleBox::cursorMoved(Pos cursor, Pos anchor) {
  restartBlink();
  viewport()->update();
  NotifyCursorMoved(this, model(), cursor, anchor);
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

void SampleBox::scrolled() {
  updateScrollBars();
  viewport()->update();
}

// Positions and measures

// The width of the character at `position`, without kerning, as the box
// draws: a surrogate pair whole at its first half, its second half 0 wide; a
// tab to the next tab stop.
double SampleBox::advance(Pos position, double x) {
  const std::u16string& text = model().text();
  const char16_t c = text[static_cast<std::size_t>(position)];
  if (c == u'\t') return mwu::TabAdvance(x, tabStop_);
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
  return control_.positionAt(point.x() - kMargin, point.y() - kMargin);
}

QRect SampleBox::characterRect(qsizetype position) const {
  const mwu::SampleControl::Rect r = control_.characterRect(position);
  const int left = qRound(r.left);
  return {kMargin + left, kMargin + qRound(r.top), std::max(1, qRound(r.left + r.width) - left),
          qRound(r.height)};
}

void SampleBox::ensureVisible(qsizetype position) { control_.ensureVisible(position); }

QRect SampleBox::cursorRect() const {
  const mwu::SampleControl::Rect r = control_.caretRect(model().cursor());
  return {kMargin + qRound(r.left), kMargin + qRound(r.top), 1, qRound(r.height)};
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

// The text area: the viewport less the margin on either side and above.
void SampleBox::updateViewport() {
  control_.setViewport(viewport()->width() - 2 * kMargin, viewport()->height() - kMargin,
                       lineHeight_);
  updateScrollBars();
}

void SampleBox::updateScrollBars() {
  // Set from the view, they do not move it again.
  const QSignalBlocker quietV(verticalScrollBar());
  const QSignalBlocker quietH(horizontalScrollBar());
  QScrollBar* vertical = verticalScrollBar();
  vertical->setPageStep(int(control_.visibleLines()));
  vertical->setRange(0, int(std::min<qsizetype>(INT_MAX, control_.lastFirstLine())));
  vertical->setValue(int(control_.firstLine()));
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setPageStep(std::max(1, viewport()->width() - 2 * kMargin));
  horizontal->setRange(0, qCeil(std::min<qreal>(INT_MAX, control_.lastScrolledX())));
  horizontal->setValue(qRound(control_.scrolledX()));
}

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
  updateViewport();
}

void SampleBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    updateMetrics();
    updateViewport();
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
  const std::u16string_view all(model().text());
  for (const mwu::SampleControl::Run& run : control_.runs(true)) {
    // The run's characters in pieces between tabs, each where it stands: a
    // tab is a gap to the next tab stop.
    auto draw = [&](const QColor& colour) {
      painter.setPen(colour);
      const double left = control_.xAt(run.from) - run.x;
      for (qsizetype from = run.from; from < run.to;) {
        qsizetype to = from;
        while (to < run.to && all[static_cast<std::size_t>(to)] != u'\t') ++to;
        if (to > from) {
          const QPointF origin(kMargin + control_.xAt(from) - left, kMargin + run.top + ascent_);
          painter.drawText(origin, ToQString(all.substr(static_cast<std::size_t>(from),
                                                        static_cast<std::size_t>(to - from))));
        }
        from = to + 1;
      }
    };
    draw(colours.color(QPalette::Text));
    if (run.band) {
      const QRectF band(kMargin + run.bandLeft, kMargin + run.top, run.bandRight - run.bandLeft,
                        lineHeight_);
      painter.fillRect(band, colours.color(QPalette::Highlight));
      painter.save();
      painter.setClipRect(band);
      draw(colours.color(QPalette::HighlightedText));
      painter.restore();
    }
  }
  if (hasFocus() && caretShown_) painter.fillRect(cursorRect(), colours.color(QPalette::Text));
}
