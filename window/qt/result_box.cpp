#include "window/qt/result_box.h"

#include <QPainter>
#include <QStyleOptionFrame>

#include "window/display.h"

namespace {

// QLineEdit leaves this many pixels between its contents rectangle and the
// text on either side.
constexpr int kLineEditMargin = 2;

}  // namespace

ResultBox::ResultBox(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, &ResultBox::describe);
}

void ResultBox::showResult(const mwu::form::ControlShow& shown) {
  note_ = shown.note;
  setText(QString::fromStdString(shown.text));
  setCursorPosition(0);
  describe();
}

QRect ResultBox::textArea() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  return contents.marginsRemoved(textMargins()).adjusted(kLineEditMargin, 0, -kLineEditMargin, 0);
}

bool ResultBox::overflows() const {
  return fontMetrics().horizontalAdvance(text()) > textArea().width();
}

// The text the box holds now, which the user may have edited.
void ResultBox::describe() {
  const QString description =
      QString::fromStdString(mwu::form::ToolTipOf({text().toStdString(), note_}, overflows()));
  // Each change is an event that screen readers take up: none for no change.
  if (toolTip() != description) setToolTip(description);
  if (accessibleDescription() != description) setAccessibleDescription(description);
}

void ResultBox::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  describe();
}

// The box draws its text scrolled to keep the cursor in view; where text is
// out of view on either side, an ellipsis over that edge says so.
void ResultBox::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (!overflows()) return;
  const QRect area = textArea();
  const QFontMetrics metrics = fontMetrics();
  const int textStart =
      cursorRect().center().x() - metrics.horizontalAdvance(text().left(cursorPosition()));
  const int textEnd = textStart + metrics.horizontalAdvance(text());
  const QString ellipsis{QChar(mwu::display::kEllipsis)};
  const int markWidth = metrics.horizontalAdvance(ellipsis) + 2;
  QPainter painter(this);
  auto mark = [&](int left) {
    const QRect box(left, area.top(), markWidth, area.height());
    painter.fillRect(box, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(box, Qt::AlignCenter, ellipsis);
  };
  if (textStart < area.left() - 1) mark(area.left() - kLineEditMargin);
  if (textEnd > area.right() + 1) mark(area.right() + kLineEditMargin - markWidth + 1);
}
