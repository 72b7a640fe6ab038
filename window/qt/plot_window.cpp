/*
 * Turns a plot's list of shapes into Qt painting and shows it in a window of its own. The window's
 * paintEvent and copy both go through PaintPicture, so the screen and the clipboard get the same
 * drawing. Each call to picture() rebuilds the shapes from the held samples at the widget's
 * current size. showSamples swaps the samples, refreshes the accessible description and asks for a
 * repaint. With no samples, the window paints only a white background.
 */
#include "window/qt/plot_window.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <cmath>

namespace {

namespace plot = mwu::plot;

QColor ToQColor(mwu::form::Colour c) { return {c.red, c.green, c.blue}; }

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void PaintPicture(QPainter& painter, const plot::Picture& picture) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The white fill comes before any shape, so shapes draw over it and a copied image starts from a
  // known background.
  painter.fillRect(QRectF(0, 0, picture.width, picture.height), Qt::white);
  for (const plot::Shape& shape : picture.shapes) {
    if (const auto* line = std::get_if<plot::Line>(&shape)) {
      painter.setPen(QPen(ToQColor(line->colour), line->width, Qt::SolidLine, Qt::FlatCap));
      painter.drawLine(QPointF(line->from.x, line->from.y), QPointF(line->to.x, line->to.y));
    } else if (const auto* box = std::get_if<plot::Box>(&shape)) {
      // A stroke width of zero or less means no outline at all, rather than the one-pixel cosmetic
      // pen that a zero-width QPen would draw.
      painter.setPen(box->strokeWidth > 0 ? QPen(ToQColor(box->stroke), box->strokeWidth)
                                          : QPen(Qt::NoPen));
      // The brush is set for every box because a dot drawn earlier may have left its fill on the
      // painter.
      painter.setBrush(box->fill ? QBrush(ToQColor(*box->fill)) : QBrush(Qt::NoBrush));
      painter.drawRect(QRectF(box->left, box->top, box->width, box->height));
    } else if (const auto* dot = std::get_if<plot::Dot>(&shape)) {
      // Dots have no outline, so any pen left by a line or box is cleared.
      painter.setPen(Qt::NoPen);
      painter.setBrush(ToQColor(dot->fill));
      painter.drawEllipse(QPointF(dot->centre.x, dot->centre.y), dot->radius, dot->radius);
    } else if (const auto* text = std::get_if<plot::Text>(&shape)) {
      QFont font = painter.font();
      // The size is rounded to whole pixels: 10.6 becomes 11.
      font.setPixelSize(static_cast<int>(std::lround(text->size)));
      font.setBold(text->bold);
      painter.setFont(font);
      painter.setPen(ToQColor(text->colour));
      const QString shown = FromUtf8(text->text);
      const double width = QFontMetricsF(font).horizontalAdvance(shown);
      // The anchor decides which point of the measured text sits at x. A 40-pixel-wide label
      // anchored Middle at x 100 starts at 80; anchored End, it starts at 60.
      const double shift = text->anchor == plot::Anchor::Start    ? 0
                           : text->anchor == plot::Anchor::Middle ? width / 2
                                                                  : width;
      painter.drawText(QPointF(text->at.x - shift, text->at.y), shown);
    }
  }
}

// Qt::Window makes this a top-level window of its own, while `owner` stays its QObject parent.
PlotWindow::PlotWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("Plot"));
  setWindowTitle(QString::fromUtf8(plot::kTitle));
  setAccessibleName(QString::fromUtf8(plot::kTitle));
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(static_cast<int>(plot::kMinimumWidth), static_cast<int>(plot::kMinimumHeight));
  resize(static_cast<int>(plot::kDefaultWidth), static_cast<int>(plot::kDefaultHeight));
  auto* copyAction = new QAction(tr("&Copy"), this);
  copyAction->setShortcut(QKeySequence::Copy);
  // WindowShortcut keeps Ctrl+C and Escape working wherever the focus is inside this window, but
  // not in the main one.
  copyAction->setShortcutContext(Qt::WindowShortcut);
  connect(copyAction, &QAction::triggered, this, &PlotWindow::copy);
  auto* close = new QAction(tr("Close"), this);
  close->setShortcut(Qt::Key_Escape);
  close->setShortcutContext(Qt::WindowShortcut);
  connect(close, &QAction::triggered, this, &QWidget::close);
  addActions({copyAction, close});
  // The same two actions also make up the right-click menu.
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

void PlotWindow::showSamples(std::shared_ptr<const plot::Samples> samples) {
  samples_ = std::move(samples);
  // Null samples clear the description.
  setAccessibleDescription(samples_ ? FromUtf8(plot::Description(*samples_)) : QString());
  update();
}

plot::Picture PlotWindow::picture() const {
  if (!samples_) return {static_cast<double>(width()), static_cast<double>(height()), {}};
  return plot::Draw(*samples_, width(), height());
}

void PlotWindow::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  PaintPicture(painter, picture());
}

// As an image at the screen's resolution, for any program, and as SVG, for
// those that take a drawing.
void PlotWindow::copy() const {
  const plot::Picture shown = picture();
  const qreal ratio = devicePixelRatioF();
  // The image is sized in device pixels: a 600-by-400 window at ratio 1.5 gives 900 by 600.
  // Setting the ratio on it keeps the painting in the window's logical units.
  QImage image(QSize(width(), height()) * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  {
    QPainter painter(&image);
    PaintPicture(painter, shown);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The clipboard takes ownership of this mime data.
  auto* data = new QMimeData;
  data->setData(QStringLiteral("image/png"), png);
  data->setData(QStringLiteral("image/svg+xml"), QByteArray::fromStdString(plot::Svg(shown)));
  data->setImageData(image);
  QGuiApplication::clipboard()->setMimeData(data);
}
