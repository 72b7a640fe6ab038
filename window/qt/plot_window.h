#ifndef MWU_WINDOW_QT_PLOT_WINDOW_H
#define MWU_WINDOW_QT_PLOT_WINDOW_H

#include <QWidget>
#include <memory>

#include "window/plot.h"

class QPainter;

// Paints a plot's shapes, in units of one pixel at 96 dots per inch.
void PaintPicture(QPainter& painter, const mwu::plot::Picture& picture);

// The plot of the two samples in a window of its own, filling it at any
// size. Ctrl+C puts it on the clipboard as a PNG image and as SVG; Escape
// closes it. Screen readers read what it shows as its description.
class PlotWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PlotWindow(QWidget* owner);

  void showSamples(std::shared_ptr<const mwu::plot::Samples> samples);
  // The plot as the window shows it now.
  [[nodiscard]] mwu::plot::Picture picture() const;
  void copy() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<const mwu::plot::Samples> samples_;
};

#endif  // MWU_WINDOW_QT_PLOT_WINDOW_H
