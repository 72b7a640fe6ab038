/*
 * Connects Qt's widget events to an mwu::SampleControl, which holds the editing, layout, scrolling
 * and menu logic, and answers that control's Host callbacks. Keys go through a table of Qt
 * standard keys to control commands, and mouse points become text positions through positionAt.
 * The control reports edits, caret moves, scrolling and long steps back through the Host
 * overrides. These refresh the scroll bars, restart the caret blink, repaint, and pass changes to
 * the accessibility bridge. Control coordinates and viewport coordinates differ by kMargin on the
 * left and top. Painting draws only the runs and pieces the control hands back, with kerning off
 * as in measure.
 */
#include "window/qt/sample_box.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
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

#include "window/qt/sample_box_accessible.h"
#include "window/qt/wait_cursor.h"

namespace {

// Added when turning control coordinates into viewport ones and subtracted going back.
// updateViewport takes it twice from the width (left and right) but once from the height (top
// only).
constexpr int kMargin = 4;  // pixels between the frame and the text

// Borrows the QString's UTF-16 buffer without copying, so the view is valid only while that
// QString lives unchanged; every caller passes it straight into one call.
std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Copies the characters, so the QString outlives the view it came from.
QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Redo's key here, as the menu shows it.
const char* RedoShortcut() {
  // Built on the first call and kept static, so the raw pointer handed to the control at
  // construction stays valid for the rest of the program.
  static const QByteArray redo =
      QKeySequence(QKeySequence::Redo).toString(QKeySequence::PortableText).toLatin1();
  return redo.constData();
}

}  // namespace

// The control is given this box as its Host, and may call back into it from then on.
SampleBox::SampleBox(QWidget* parent)
    : QAbstractScrollArea(parent), control_(*this, RedoShortcut()) {
  // Must run before a screen reader first asks about the widget. Repeated calls from later boxes
  // install nothing more.
  InstallSampleBoxAccessible();
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The scroll bars move the view; the view moves them.
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    // Either bar passes both bars' values, so moving one keeps the other axis where it was.
    // updateScrollBars blocks these signals while it sets the bars, so a value set from the
    // control never loops back into scrollTo.
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      control_.scrollTo(verticalScrollBar()->value(), horizontalScrollBar()->value());
      viewport()->update();
    });
  }
  // Metrics come first because updateViewport hands lineHeight_ to the control.
  updateMetrics();
  updateViewport();
}

// Text

QString SampleBox::text() const { return ToQString(model().text()); }

void SampleBox::setText(const QString& text) { control_.setText(View(text)); }

QString SampleBox::selectedText() const { return ToQString(model().selectedText()); }

void SampleBox::replace(qsizetype start, qsizetype end, const QString& text) {
  control_.replace(start, end, View(text));
}

// What the shared control asks of the box.

void SampleBox::edited() {
  // The scroll bars follow the new line count, the caret shows at once after the keystroke, and
  // the signal goes out last, so listeners see a box that is already up to date.
  updateScrollBars();
  restartBlink();
  viewport()->update();
  NotifyTextEdited(this, model());
  emit textChanged();
}

// cursor and anchor are where they were before the move; NotifyCursorMoved compares them with the
// model's current ones to choose what to announce.
void SampleBox::cursorMoved(Pos cursor, Pos anchor) {
  restartBlink();
  viewport()->update();
  NotifyCursorMoved(this, model(), cursor, anchor);
}

void SampleBox::ranOutOfMemory(long long pastedLines) { emit outOfMemory(qsizetype(pastedLines)); }

// The wait cursor's lifetime follows busy(true) and busy(false). A second busy(true) replaces the
// held cursor (emplace destroys it first) rather than nesting.
void SampleBox::busy(bool on) {
  if (on) {
    wait_.emplace();
  } else {
    wait_.reset();
  }
}

void SampleBox::copyToClipboard(std::u16string_view text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
}

bool SampleBox::clipboardHasText() const {
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  return clip != nullptr && clip->hasText();
}

// Only reading the clipboard into a QString is guarded here. A bad_alloc there is reported as -1,
// a paste of unknown size, and leaves the text untouched. An empty or non-text clipboard does
// nothing. The paste itself runs outside the try.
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
  // The limit is set only while a screen reader listens; otherwise 0 is returned.
  return ScreenReaderListening() ? mwu::kReadAloudChars : 0;
}

void SampleBox::scrolled() {
  updateScrollBars();
  viewport()->update();
}

// Positions and measures

double SampleBox::measure(std::u16string_view characters) {
  // Kerning is left out here and in paintEvent alike, so widths the control measures match what is
  // drawn piece by piece at its x positions.
  QFont f = font();
  f.setKerning(false);
  return QFontMetricsF(f).horizontalAdvance(ToQString(characters));
}

qsizetype SampleBox::positionAt(QPoint point) const {
  // Moves a viewport point into the text area's coordinates, which start after the left and top
  // margin.
  return control_.positionAt(point.x() - kMargin, point.y() - kMargin);
}

QRect SampleBox::characterRect(qsizetype position) const {
  const mwu::SampleControl::Rect r = control_.characterRect(position);
  // The width comes from the rounded right edge less the rounded left, and is at least 1. For
  // example, left 10.4 and width 0 give 10 − 10 = 0, so a 1-pixel cell is returned; left 10.4 and
  // width 0.3 give 11 − 10 = 1.
  const int left = qRound(r.left);
  return {kMargin + left, kMargin + qRound(r.top), std::max(1, qRound(r.left + r.width) - left),
          qRound(r.height)};
}

QRect SampleBox::cursorRect() const {
  // A 1-pixel-wide caret. The same rectangle is used for painting, for blink repaints, for the
  // input method and for placing the keyboard-opened menu.
  const mwu::SampleControl::Rect r = control_.caretRect(model().cursor());
  return {kMargin + qRound(r.left), kMargin + qRound(r.top), 1, qRound(r.height)};
}

void SampleBox::updateMetrics() {
  const QFontMetricsF metrics(font());
  // Rounded up and at least 1, so lines never overlap and the control never gets a zero line
  // height: lineSpacing 15.2 gives 16.
  lineHeight_ = std::max(1, qCeil(metrics.lineSpacing()));
  ascent_ = qCeil(metrics.ascent());
  control_.fontChanged(80);  // as QPlainTextEdit sets tab stops
  verticalScrollBar()->setSingleStep(1);
  // Rounded up, so a fractional sideways step of, say, 0.4 still moves the bar by 1.
  horizontalScrollBar()->setSingleStep(qCeil(control_.sidewaysStep()));
}

// The text area: the viewport less the margin on either side and above.
void SampleBox::updateViewport() {
  // The control uses the line height with this height to work out how many lines fit.
  control_.setViewport(viewport()->width() - 2 * kMargin, viewport()->height() - kMargin,
                       lineHeight_);
  updateScrollBars();
}

void SampleBox::updateScrollBars() {
  for (const bool sideways : {false, true}) {
    QScrollBar* bar = sideways ? horizontalScrollBar() : verticalScrollBar();
    // While blocked, setting the value does not emit valueChanged, so the constructor's handler
    // does not call scrollTo again.
    const QSignalBlocker quiet(bar);  // set from the view, it does not move it again
    const mwu::SampleControl::Bar shown = control_.bar(sideways);
    bar->setPageStep(int(shown.page));
    // QScrollBar takes int while the control's Bar holds long long, so the range is capped at
    // INT_MAX.
    bar->setRange(0, int(std::min<long long>(INT_MAX, shown.last)));
    bar->setValue(int(shown.value));
  }
}

// Keyboard: Qt's standard keys decoded into the control's commands.

namespace {

using Command = mwu::SampleControl::Command;

// A move and its selecting key, or an edit (no selecting key).
struct KeyCommand {
  // key runs the command plainly; selecting runs it while extending the selection, or is kNone for
  // edits.
  QKeySequence::StandardKey key;
  QKeySequence::StandardKey selecting;
  Command command;
};

constexpr auto kNone = QKeySequence::UnknownKey;

// SampleBoxCommandOf takes the first match in this order. event() treats every Command from
// SelectAll upward as the box's own shortcut, which depends on Command listing the moves before
// SelectAll.
constexpr KeyCommand kKeyCommands[] = {
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Command::NextChar},
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Command::PreviousChar},
    {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Command::NextWord},
    {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Command::PreviousWord},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Command::NextLine},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Command::PreviousLine},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Command::NextPage},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Command::PreviousPage},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Command::LineStart},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Command::LineEnd},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
     Command::DocumentStart},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Command::DocumentEnd},
    {QKeySequence::SelectAll, kNone, Command::SelectAll},
    {QKeySequence::Copy, kNone, Command::Copy},
    {QKeySequence::Cut, kNone, Command::Cut},
    {QKeySequence::Paste, kNone, Command::Paste},
    {QKeySequence::Undo, kNone, Command::Undo},
    {QKeySequence::DeleteStartOfWord, kNone, Command::DeleteWordBackward},
    {QKeySequence::DeleteEndOfWord, kNone, Command::DeleteWordForward},
    {QKeySequence::Delete, kNone, Command::DeleteForward},
};

// Ctrl with a letter is a command, whatever text the platform gives the key;
// Ctrl with Alt is AltGr on Windows, which types characters.
bool isControlChord(const QKeyEvent& key) {
  // Ctrl with Alt is not a chord, so AltGr characters reach typeKey and are typed.
  return (key.modifiers() & Qt::ControlModifier) != 0 && (key.modifiers() & Qt::AltModifier) == 0;
}

// Redo is Ctrl+Shift+Z here and Ctrl+Y on Windows; both redo in either
// place, as users move between the two.
bool isRedo(const QKeyEvent& key) {
  // The Y form needs Ctrl alone: Ctrl+Shift+Y or Ctrl+Alt+Y does not redo.
  return key.matches(QKeySequence::Redo) ||
         (key.key() == Qt::Key_Y &&
          (key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                              Qt::MetaModifier)) == Qt::ControlModifier);
}

}  // namespace

// The table comes first, then Redo, Ctrl+Shift+L, Backspace and Enter. For example, Shift+Right
// matches SelectNextChar and gives {NextChar, true}. Because the table runs first, a
// Ctrl+Backspace that the platform maps to DeleteStartOfWord deletes a word, even though the
// Backspace check below ignores modifiers.
std::optional<std::pair<Command, bool>> SampleBoxCommandOf(const QKeyEvent& key) {
  for (const KeyCommand& k : kKeyCommands) {
    if (key.matches(k.key)) return std::pair{k.command, false};
    if (k.selecting != kNone && key.matches(k.selecting)) return std::pair{k.command, true};
  }
  if (isRedo(key)) return std::pair{Command::Redo, false};
  // Exactly Ctrl+Shift: Alt or Meta added does not count.
  if (key.key() == Qt::Key_L &&
      (key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                          Qt::MetaModifier)) == (Qt::ControlModifier | Qt::ShiftModifier)) {
    return std::pair{Command::LeaveOutNonNumbers, false};
  }
  if (key.key() == Qt::Key_Backspace) return std::pair{Command::Backspace, false};
  // Enter starts a line, with Ctrl or Shift as well.
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    return std::pair{Command::NewLine, false};
  }
  return std::nullopt;
}

bool SampleBox::event(QEvent* event) {
  // Keys the box uses itself are not taken as window shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting the override makes Qt send the key to keyPressEvent instead of firing a window
    // shortcut. Edits and printable text are claimed, while plain moves are left so window
    // shortcuts on them still fire.
    auto* key = static_cast<QKeyEvent*>(event);
    const auto command = SampleBoxCommandOf(*key);
    if ((command && command->first >= Command::SelectAll) ||
        (!key->text().isEmpty() && key->text().at(0).isPrint() && !isControlChord(*key))) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void SampleBox::keyPressEvent(QKeyEvent* event) {
  if (const auto command = SampleBoxCommandOf(*event)) {
    control_.run(command->first, command->second);
  } else if (const QString typed = event->text(); !control_.typeKey(View(typed))) {
    // Keys the control neither runs nor types are ignored, so Qt passes them on to the parent
    // widget.
    event->ignore();
  }
}

void SampleBox::inputMethodEvent(QInputMethodEvent* event) {
  // Only the committed string is used, and it replaces the current selection, not the event's own
  // replacement range. An empty commit with a replacement length deletes the selection; pre-edit
  // text is not drawn.
  if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
    control_.replace(model().selectionStart(), model().selectionEnd(), View(event->commitString()));
  }
  event->accept();
}

QVariant SampleBox::inputMethodQuery(Qt::InputMethodQuery query) const {
  const mwu::SampleText& text = model();
  // Input-method positions are counted from the start of the caret's line, since the surrounding
  // text is that line alone.
  const qsizetype line = text.lineOf(text.cursor());
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return cursorRect();
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return int(text.cursor() - text.lineStart(line));
    case Qt::ImAnchorPosition:
      // The anchor may lie on an earlier line, so it is clamped. With the line starting at 100 and
      // the anchor at 40, the result −60 becomes 0.
      return int(std::clamp<qsizetype>(text.anchor() - text.lineStart(line), 0, INT_MAX));
    case Qt::ImSurroundingText:
      return ToQString(text.textOf({text.lineStart(line), text.lineEnd(line)}));
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// Mouse

void SampleBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Shift with the press extends the selection from the anchor.
  control_.press(positionAt(event->position().toPoint()),
                 (event->modifiers() & Qt::ShiftModifier) != 0);
}

void SampleBox::mouseMoveEvent(QMouseEvent* event) {
  // Moves without the left button held are ignored.
  if ((event->buttons() & Qt::LeftButton) == 0) return;
  control_.drag(positionAt(event->position().toPoint()));
}

void SampleBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  control_.doubleClick(positionAt(event->position().toPoint()));
}

void SampleBox::contextMenuEvent(QContextMenuEvent* event) {
  // The menu deletes itself once closed. Entries with no label become separators. Each action
  // captures its command by value and runs it on the control; labels go through tr.
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const mwu::SampleControl::MenuEntry& entry : control_.menu()) {
    if (entry.label == nullptr) {
      menu->addSeparator();
      continue;
    }
    const Command command = entry.command;
    menu->addAction(tr(entry.label),
                    QKeySequence(QString::fromLatin1(entry.shortcut), QKeySequence::PortableText),
                    this, [this, command] { control_.run(command); })
        ->setEnabled(entry.enabled);
  }
  // From the keyboard (the Menu key, Shift+F10): below the caret.
  menu->popup(event->reason() == QContextMenuEvent::Keyboard
                  ? viewport()->mapToGlobal(cursorRect().bottomLeft())
                  : event->globalPos());
}

// Focus, size, font, caret

void SampleBox::focusInEvent(QFocusEvent* event) {
  // The caret shows at once on focus instead of waiting for the next blink.
  restartBlink();
  viewport()->update();
  QAbstractScrollArea::focusInEvent(event);
}

void SampleBox::focusOutEvent(QFocusEvent* event) {
  // paintEvent draws the caret only with focus, so this repaint removes it.
  blink_.stop();
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(event);
}

void SampleBox::resizeEvent(QResizeEvent* event) {
  // The base class runs first so that the viewport already has its new size when updateViewport
  // reads it.
  QAbstractScrollArea::resizeEvent(event);
  updateViewport();
}

void SampleBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    // Metrics before viewport, since updateViewport passes the new lineHeight_.
    updateMetrics();
    updateViewport();
  }
  QAbstractScrollArea::changeEvent(event);
}

void SampleBox::restartBlink() {
  caretShown_ = true;
  // Each toggle takes half the platform's flash time: 1000 ms gives a toggle every 500 ms. When
  // the interval is 0 or less, the timer stops and caretShown_ stays true, so the caret shows
  // steadily.
  const int interval = QGuiApplication::styleHints()->cursorFlashTime() / 2;
  if (hasFocus() && interval > 0) {
    blink_.start(interval, this);
  } else {
    blink_.stop();
  }
}

void SampleBox::timerEvent(QTimerEvent* event) {
  // Timers other than the blink go to the base class.
  if (event->timerId() != blink_.timerId()) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  caretShown_ = !caretShown_;
  // Only the caret's rectangle is repainted, widened a pixel each side to cover rounding.
  viewport()->update(cursorRect().adjusted(-1, 0, 1, 0));
}

// Painting: only the lines on screen, and of each only the characters within
// the box.

void SampleBox::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  // Same unkerned font as measure, so pieces land where the control placed them.
  QFont f = font();
  f.setKerning(false);
  painter.setFont(f);
  const QPalette& colours = palette();
  const std::u16string_view all(model().text());
  for (const mwu::SampleControl::Run& run : control_.runs(true)) {
    // The band fills the selection background under a run before its text is drawn over it.
    if (run.band) {
      painter.fillRect(QRectF(kMargin + run.bandLeft, kMargin + run.top,
                              run.bandRight - run.bandLeft, lineHeight_),
                       colours.color(QPalette::Highlight));
    }
    for (const mwu::SampleControl::Piece& piece : run.pieces) {
      painter.setPen(colours.color(piece.selected ? QPalette::HighlightedText : QPalette::Text));
      // Text is drawn on the baseline, ascent_ below the run's top.
      painter.drawText(QPointF(kMargin + piece.x, kMargin + run.top + ascent_),
                       ToQString(all.substr(static_cast<std::size_t>(piece.from),
                                            static_cast<std::size_t>(piece.to - piece.from))));
    }
  }
  // The caret is drawn last, over the text.
  if (hasFocus() && caretShown_) painter.fillRect(cursorRect(), colours.color(QPalette::Text));
}
