#include "window/qt/entry_delegate.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>
#include <string_view>

#include "window/display.h"
#include "window/form_description.h"
#include "window/qt/entry_list_model.h"

EntryDelegate::EntryDelegate(QTableView* view) : QStyledItemDelegate(view), view_(view) {
  // What a row shows depends on how far the list is scrolled: repaint it all.
  connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, view->viewport(),
          qOverload<>(&QWidget::update));
}

namespace {

// The width a row's text is drawn with: a tab reaches to the next tab stop,
// 80 pixels apart, as Qt's text boxes and item views lay tabs out.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
  constexpr int kTabStop = 80;
  if (!text.contains(QLatin1Char('\t'))) return metrics.horizontalAdvance(text);
  return metrics.size(Qt::TextSingleLine | Qt::TextExpandTabs, text, kTabStop).width();
}

}  // namespace

int EntryDelegate::textMargin() const {
  return view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
}

QString EntryDelegate::elided(const QString& entry, int width) const {
  const QFontMetrics metrics = view_->fontMetrics();
  const std::u16string_view text(reinterpret_cast<const char16_t*>(entry.utf16()),
                                 static_cast<std::size_t>(entry.size()));
  const std::u16string shown = mwu::display::ElideEntry(text, [&](std::u16string_view candidate) {
    return TextWidth(metrics, QString::fromUtf16(candidate.data(), static_cast<qsizetype>(
                                                                       candidate.size()))) <= width;
  });
  return QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size()));
}

void EntryDelegate::fitRowsTo(const mwu::EntryList& entries) {
  const QFontMetrics metrics = view_->fontMetrics();
  int widest = 0;
  for (const std::size_t row : mwu::display::WidestRows(entries)) {
    widest = std::max(widest, TextWidth(metrics, EntryListModel::DisplayText(entries[row])));
  }
  rowWidth_ = std::min(kWidestRow, widest + 2 * textMargin() + 1);
  // A row as high as the style makes an item of one line.
  QStyleOptionViewItem line;
  line.initFrom(view_);
  line.font = view_->font();
  line.text = QStringLiteral("0");
  line.features |= QStyleOptionViewItem::HasDisplay;
  const int height =
      view_->style()->sizeFromContents(QStyle::CT_ItemViewItem, &line, QSize(), view_).height();
  // Sections take these sizes as the model resets.
  view_->horizontalHeader()->setDefaultSectionSize(rowWidth_);
  view_->verticalHeader()->setDefaultSectionSize(height);
  view_->verticalHeader()->setMinimumSectionSize(1);
}

QSize EntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setWidth(rowWidth_);
  return size;
}

namespace {

// The warning colour for rows drawn on `base`.
QColor MisreadColour(const QColor& base) {
  const mwu::form::Colour c = mwu::form::MisreadColour({static_cast<std::uint8_t>(base.red()),
                                                        static_cast<std::uint8_t>(base.green()),
                                                        static_cast<std::uint8_t>(base.blue())});
  return {c.red, c.green, c.blue};
}

bool IsMisread(const QModelIndex& index) {
  return index.data(EntryListModel::MisreadRole).toBool();
}

}  // namespace

void EntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  if (!IsMisread(index)) return;
  // A bar in the row's left margin, beside the value.
  const QRect bar(option.rect.left(), option.rect.top() + 1, std::max(2, textMargin() - 1),
                  option.rect.height() - 2);
  painter->fillRect(bar, MisreadColour(option.palette.color(QPalette::Base)));
}

void EntryDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (IsMisread(index)) {
    option->palette.setColor(QPalette::Text, MisreadColour(option->palette.color(QPalette::Base)));
  }
  if (option->rect.isEmpty()) return;  // measuring, not drawing
  option->text =
      elided(option->text, mwu::display::RowTextRoom(option->rect.left(), option->rect.right() + 1,
                                                     view_->viewport()->width(), textMargin()));
}

QString EntryDelegate::shownText(const QModelIndex& index) const {
  QStyleOptionViewItem option;
  option.initFrom(view_->viewport());
  option.rect = view_->visualRect(index);
  initStyleOption(&option, index);
  return option.text;
}

bool EntryDelegate::isWiderThanList(const QModelIndex& index) const {
  const int width = TextWidth(view_->fontMetrics(), index.data().toString());
  return width > view_->viewport()->width() - 2 * textMargin();
}

// A row that does not fit shows its whole entry on hover; over the others the
// list's own tooltip, if any, shows.
bool EntryDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                              const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  if (!index.isValid() || (!isWiderThanList(index) && !IsMisread(index))) return false;
  QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString(), view,
                     view->visualRect(index));
  return true;
}
