#include "window/qt/sample_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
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

#include "window/display.h"
#include "window/qt/wait_cursor.h"

namespace {

constexpr int kMargin = 4;  // pixels between the frame and the text
// Edits of this many characters show the wait cursor.
constexpr qsizetype kBusyChars = 100'000;
// Characters of undo history kept in all; older edits are forgotten first.
constexpr qsizetype kHistoryChars = 4 * SampleBox::kHistoryLimit;

bool IsLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Text as the box keeps it: every line break (CR LF, CR, LF, U+2028, U+2029)
// becomes LF; all other characters stay as they are.
QString WithBoxLineBreaks(const QString& text) {
  if (std::none_of(text.begin(), text.end(), [](QChar c) { return c != u'\n' && IsLineBreak(c); }))
    return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out.append(IsLineBreak(c) ? QChar(u'\n') : c);
  }
  return out;
}

bool IsBlank(QChar c) { return c.isSpace(); }

// Per-character widths of characters beyond ASCII, for every box.
QHash<char32_t, qreal>& OtherAdvances(const QFont& font) {
  static QHash<QString, QHash<char32_t, qreal>> byFont;
  return byFont[font.key()];
}

// What a screen reader reads: the box as an editable text whose value is its
// text, up to a million characters.
constexpr qsizetype kReadAloudChars = 1 << 20;

class SampleBoxAccessible : public QAccessibleWidget {
 public:
  explicit SampleBoxAccessible(SampleBox* box)
      : QAccessibleWidget(box, QAccessible::EditableText) {}

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) {
      return static_cast<const SampleBox*>(widget())->text().left(kReadAloudChars);
    }
    return QAccessibleWidget::text(t);
  }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.focusable = true;
    return s;
  }
};

QAccessibleInterface* SampleBoxAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("SampleBox") && object->isWidgetType()) {
    return new SampleBoxAccessible(static_cast<SampleBox*>(object));
  }
  return nullptr;
}

}  // namespace

SampleBox::SampleBox(QWidget* parent) : QAbstractScrollArea(parent) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(SampleBoxAccessibleFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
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

void SampleBox::setText(const QString& text) {
  undo_.clear();
  redo_.clear();
  historyChars_ = 0;
  const WaitCursor wait(text.size() + text_.size() >= kBusyChars);
  const QString kept = WithBoxLineBreaks(text);
  text_.clear();  // frees the old text before the new one is indexed
  starts_.assign(1, 0);
  reindexLines(0, 0, kept);
  text_ = kept;
  cursor_ = anchor_ = 0;
  textEdited();
}

void SampleBox::clear() { setText({}); }

QString SampleBox::selectedText() const {
  const qsizetype from = std::min(cursor_, anchor_);
  return text_.mid(from, std::abs(cursor_ - anchor_));
}

void SampleBox::replace(qsizetype from, qsizetype to, const QString& inserted, Merge merge) {
  const WaitCursor wait(to - from + inserted.size() >= kBusyChars);
  Edit edit{from, {}, inserted, cursor_, anchor_};
  const bool kept = to - from + inserted.size() < kHistoryLimit;
  if (kept) edit.removed = text_.mid(from, to - from);
  reindexLines(from, to - from, inserted);
  text_.replace(from, to - from, inserted);
  if (text_.capacity() > 2 * text_.size() + 1024) text_.squeeze();
  cursor_ = anchor_ = from + inserted.size();
  if (kept) {
    remember(std::move(edit), merge);
  } else {
    undo_.clear();
    redo_.clear();
    historyChars_ = 0;
  }
  textEdited();
}

void SampleBox::insertTyped(const QString& typed, Merge merge) {
  const qsizetype from = std::min(cursor_, anchor_);
  const qsizetype to = std::max(cursor_, anchor_);
  replace(from, to, WithBoxLineBreaks(typed), from == to ? merge : Merge::None);
}

void SampleBox::removeSelection() {
  if (cursor_ != anchor_) insertTyped({});
}

// Keeps `edit` for undo; a run of typed characters, or of Backspaces, is one
// step.
void SampleBox::remember(Edit edit, Merge merge) {
  redo_.clear();
  if (merge != Merge::None && merge == lastMerge_ && !undo_.empty()) {
    Edit& last = undo_.back();
    if (merge == Merge::Typing && last.at + last.inserted.size() == edit.at &&
        last.removed.isEmpty()) {
      last.inserted += edit.inserted;
      historyChars_ += edit.inserted.size();
      return;
    }
    if (merge == Merge::Backspace && edit.at + edit.removed.size() == last.at &&
        last.inserted.isEmpty()) {
      last.removed.prepend(edit.removed);
      last.at = edit.at;
      historyChars_ += edit.removed.size();
      return;
    }
  }
  lastMerge_ = merge;
  historyChars_ += edit.removed.size() + edit.inserted.size();
  undo_.push_back(std::move(edit));
  while (historyChars_ > kHistoryChars && !undo_.empty()) {
    historyChars_ -= undo_.front().removed.size() + undo_.front().inserted.size();
    undo_.pop_front();
  }
}

void SampleBox::undo() {
  if (undo_.empty()) return;
  Edit edit = std::move(undo_.back());
  undo_.pop_back();
  historyChars_ -= edit.removed.size() + edit.inserted.size();
  reindexLines(edit.at, edit.inserted.size(), edit.removed);
  text_.replace(edit.at, edit.inserted.size(), edit.removed);
  cursor_ = edit.cursorBefore;
  anchor_ = edit.anchorBefore;
  redo_.push_back(std::move(edit));
  lastMerge_ = Merge::None;
  textEdited();
}

void SampleBox::redo() {
  if (redo_.empty()) return;
  Edit edit = std::move(redo_.back());
  redo_.pop_back();
  reindexLines(edit.at, edit.removed.size(), edit.inserted);
  text_.replace(edit.at, edit.removed.size(), edit.inserted);
  cursor_ = anchor_ = edit.at + edit.inserted.size();
  historyChars_ += edit.removed.size() + edit.inserted.size();
  undo_.push_back(std::move(edit));
  lastMerge_ = Merge::None;
  textEdited();
}

// Brings the line index up to date for replacing `removed` characters at
// `from` with `inserted`; called before text_ changes.
void SampleBox::reindexLines(qsizetype from, qsizetype removed, const QString& inserted) {
  const qsizetype first = lineOf(from);           // unchanged: starts at or before `from`
  const qsizetype last = lineOf(from + removed);  // the line that holds the end of the removal
  const qsizetype shift = inserted.size() - removed;
  std::vector<qsizetype> added;
  for (qsizetype i = 0; i < inserted.size(); ++i) {
    if (inserted[i] == u'\n') added.push_back(from + i + 1);
  }
  auto begin = starts_.begin() + first + 1;
  auto end = starts_.begin() + last + 1;
  const auto after = end - starts_.begin();
  std::for_each(end, starts_.end(), [shift](qsizetype& s) { s += shift; });
  const auto replaced = static_cast<qsizetype>(end - begin);
  if (static_cast<qsizetype>(added.size()) == replaced) {
    std::copy(added.begin(), added.end(), begin);
  } else {
    std::vector<qsizetype> starts;
    starts.reserve(starts_.size() - std::size_t(replaced) + added.size());
    starts.insert(starts.end(), starts_.begin(), begin);
    starts.insert(starts.end(), added.begin(), added.end());
    starts.insert(starts.end(), starts_.begin() + after, starts_.end());
    starts_ = std::move(starts);
  }
}

void SampleBox::textEdited() {
  lastX_.position = -1;
  goalX_ = -1;
  const auto longest = mwu::display::LongestRows(starts_.size(), [this](std::size_t line) {
    return static_cast<std::size_t>(lineEnd(qsizetype(line)) - lineStart(qsizetype(line)));
  });
  widestLine_ = 0;
  for (const std::size_t line : longest) {
    widestLine_ = std::max(widestLine_, xAt(lineEnd(qsizetype(line))));
    lastX_.position = -1;
  }
  updateScrollBars();
  ensureCursorVisible();
  restartBlink();
  viewport()->update();
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent changed(this, text_.left(kReadAloudChars));
    QAccessible::updateAccessibility(&changed);
  }
  emit textChanged();
}

// Positions and measures

qsizetype SampleBox::lineOf(qsizetype position) const {
  return std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin() - 1;
}

qsizetype SampleBox::lineEnd(qsizetype line) const {
  return std::size_t(line) + 1 < starts_.size() ? starts_[std::size_t(line) + 1] - 1 : text_.size();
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
  const qsizetype start = lineStart(lineOf(position));
  qsizetype p = start;
  qreal x = 0;
  if (lastX_.position >= start && lastX_.position <= position) {
    p = lastX_.position;
    x = lastX_.x;
  }
  for (; p < position; ++p) x += advance(text_[p]);
  lastX_ = {position, x};
  return x;
}

// The position on `line` nearest to `x`.
qsizetype SampleBox::positionAtX(qsizetype line, qreal x) const {
  const qsizetype start = lineStart(line);
  const qsizetype end = lineEnd(line);
  qsizetype p = start;
  qreal at = 0;
  if (lastX_.position >= start && lastX_.position <= end && lastX_.x <= x) {
    p = lastX_.position;
    at = lastX_.x;
  }
  while (p < end) {
    const qreal width = advance(text_[p]);
    if (at + width / 2 > x) break;
    at += width;
    ++p;
  }
  lastX_ = {p, at};
  if (p < end && text_[p].isLowSurrogate()) --p;
  return p;
}

qsizetype SampleBox::positionAt(QPoint point) const {
  const qsizetype line = std::clamp<qsizetype>(
      verticalScrollBar()->value() + (point.y() - kMargin) / lineHeight_, 0, lineCount() - 1);
  return positionAtX(line, point.x() - kMargin + horizontalScrollBar()->value());
}

qsizetype SampleBox::nextPosition(qsizetype position) const {
  if (position >= text_.size()) return position;
  ++position;
  if (position < text_.size() && text_[position].isLowSurrogate()) ++position;
  return position;
}

qsizetype SampleBox::previousPosition(qsizetype position) const {
  if (position <= 0) return 0;
  --position;
  if (position > 0 && text_[position].isLowSurrogate()) --position;
  return position;
}

qsizetype SampleBox::wordEnd(qsizetype position) const {
  while (position < text_.size() && IsBlank(text_[position])) ++position;
  while (position < text_.size() && !IsBlank(text_[position])) ++position;
  return position;
}

qsizetype SampleBox::wordStart(qsizetype position) const {
  while (position > 0 && IsBlank(text_[position - 1])) --position;
  while (position > 0 && !IsBlank(text_[position - 1])) --position;
  return position;
}

int SampleBox::visibleLines() const {
  return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

QRect SampleBox::cursorRect() const {
  const qsizetype line = lineOf(cursor_);
  const int x = kMargin + qRound(xAt(cursor_)) - horizontalScrollBar()->value();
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
  lastX_.position = -1;
}

void SampleBox::updateScrollBars() {
  const int lines = visibleLines();
  QScrollBar* vertical = verticalScrollBar();
  vertical->setPageStep(lines);
  vertical->setRange(
      0, int(std::min<qsizetype>(INT_MAX, std::max<qsizetype>(0, lineCount() - lines))));
  QScrollBar* horizontal = horizontalScrollBar();
  const int width = viewport()->width() - 2 * kMargin;
  horizontal->setPageStep(std::max(1, width));
  const qreal overflow = std::min<qreal>(INT_MAX, widestLine_ + 2 - width);
  horizontal->setRange(0, std::max(0, qCeil(overflow)));
}

void SampleBox::ensureCursorVisible() {
  const qsizetype line = lineOf(cursor_);
  QScrollBar* vertical = verticalScrollBar();
  if (line < vertical->value()) {
    vertical->setValue(int(line));
  } else if (line >= vertical->value() + visibleLines()) {
    vertical->setValue(int(line - visibleLines() + 1));
  }
  QScrollBar* horizontal = horizontalScrollBar();
  const int x = qRound(xAt(cursor_));
  const int width = viewport()->width() - 2 * kMargin;
  if (x < horizontal->value()) {
    horizontal->setValue(std::max(0, x - width / 4));
  } else if (x > horizontal->value() + width - 1) {
    horizontal->setValue(x - width + width / 4);
  }
}

// Cursor and selection

void SampleBox::moveCursor(qsizetype position, bool keepAnchor) {
  cursor_ = std::clamp<qsizetype>(position, 0, text_.size());
  if (!keepAnchor) anchor_ = cursor_;
  lastMerge_ = Merge::None;
  ensureCursorVisible();
  restartBlink();
  viewport()->update();
}

void SampleBox::selectAll() {
  anchor_ = 0;
  moveCursor(text_.size(), true);
}

void SampleBox::copy() const {
  if (cursor_ != anchor_) QGuiApplication::clipboard()->setText(selectedText());
}

void SampleBox::cut() {
  if (cursor_ == anchor_) return;
  copy();
  removeSelection();
}

void SampleBox::paste() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) return;
  const WaitCursor wait(true);
  insertTyped(data->text());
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
    const qsizetype line = lineOf(cursor_);
    auto toLine = [&](qsizetype target) {
      if (goalX_ < 0) goalX_ = xAt(cursor_);
      const qreal goal = goalX_;
      moveCursor(positionAtX(std::clamp<qsizetype>(target, 0, lineCount() - 1), goal), select);
      goalX_ = goal;
    };
    const qsizetype page = visibleLines();
    switch (m.move) {
      case QKeySequence::MoveToNextChar:
        // Without Shift, Right ends a selection at its end.
        moveCursor(
            select || cursor_ == anchor_ ? nextPosition(cursor_) : std::max(cursor_, anchor_),
            select);
        break;
      case QKeySequence::MoveToPreviousChar:
        moveCursor(
            select || cursor_ == anchor_ ? previousPosition(cursor_) : std::min(cursor_, anchor_),
            select);
        break;
      case QKeySequence::MoveToNextWord:
        moveCursor(wordEnd(cursor_), select);
        break;
      case QKeySequence::MoveToPreviousWord:
        moveCursor(wordStart(cursor_), select);
        break;
      case QKeySequence::MoveToNextLine:
        if (line + 1 < lineCount())
          toLine(line + 1);
        else
          moveCursor(text_.size(), select);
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
        moveCursor(lineStart(line), select);
        break;
      case QKeySequence::MoveToEndOfLine:
        moveCursor(lineEnd(line), select);
        break;
      case QKeySequence::MoveToStartOfDocument:
        moveCursor(0, select);
        break;
      default:
        moveCursor(text_.size(), select);
        break;
    }
    return true;
  }
  return false;
}

bool SampleBox::event(QEvent* event) {
  // Keys the box uses itself are not taken as window shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
        key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Undo) ||
        key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll) ||
        (!key->text().isEmpty() && key->text().at(0).isPrint())) {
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
  } else if (event->matches(QKeySequence::Redo)) {
    redo();
  } else if (event->key() == Qt::Key_Backspace) {
    if (cursor_ != anchor_) {
      removeSelection();
    } else if (cursor_ > 0) {
      replace(previousPosition(cursor_), cursor_, {}, Merge::Backspace);
    }
  } else if (event->matches(QKeySequence::Delete)) {
    if (cursor_ != anchor_) {
      removeSelection();
    } else if (cursor_ < text_.size()) {
      replace(cursor_, nextPosition(cursor_), {});
    }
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
      return int(cursor_ - lineStart(lineOf(cursor_)));
    case Qt::ImAnchorPosition:
      return int(std::clamp<qsizetype>(anchor_ - lineStart(lineOf(cursor_)), 0, INT_MAX));
    case Qt::ImSurroundingText: {
      const qsizetype line = lineOf(cursor_);
      return text_.mid(lineStart(line), lineEnd(line) - lineStart(line));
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
  const qsizetype line = lineOf(at);
  anchor_ = std::max(wordStart(at), lineStart(line));
  moveCursor(std::min(wordEnd(anchor_), lineEnd(line)), true);
}

void SampleBox::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

QMenu* SampleBox::createContextMenu() {
  auto* menu = new QMenu(this);
  const bool selected = cursor_ != anchor_;
  auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto slot) {
    QAction* action = menu->addAction(text, QKeySequence(key), this, slot);
    action->setEnabled(enabled);
  };
  add(tr("&Undo"), QKeySequence::Undo, !undo_.empty(), &SampleBox::undo);
  add(tr("&Redo"), QKeySequence::Redo, !redo_.empty(), &SampleBox::redo);
  menu->addSeparator();
  add(tr("Cu&t"), QKeySequence::Cut, selected, &SampleBox::cut);
  add(tr("&Copy"), QKeySequence::Copy, selected, &SampleBox::copy);
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  add(tr("&Paste"), QKeySequence::Paste, clip != nullptr && clip->hasText(), &SampleBox::paste);
  add(tr("Delete"), QKeySequence::Delete, selected, &SampleBox::removeSelection);
  menu->addSeparator();
  add(tr("Select All"), QKeySequence::SelectAll, !text_.isEmpty(), &SampleBox::selectAll);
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
  const qsizetype last = std::min(lineCount() - 1, first + visibleLines());
  const qsizetype selFrom = std::min(cursor_, anchor_);
  const qsizetype selTo = std::max(cursor_, anchor_);
  for (qsizetype line = first; line <= last; ++line) {
    const int top = kMargin + int(line - first) * lineHeight_;
    const qsizetype start = lineStart(line);
    const qsizetype end = lineEnd(line);
    // The characters from just left of the box to just right of it.
    qsizetype from = positionAtX(line, scrolledX - kMargin);
    if (from > start) from = previousPosition(from);
    const qreal fromX = xAt(from);
    qsizetype to = positionAtX(line, scrolledX + width);
    to = std::min(end, nextPosition(to));
    const QString shown = text_.mid(from, to - from);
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
