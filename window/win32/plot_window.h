#ifndef MWU_WINDOW_WIN32_PLOT_WINDOW_H
#define MWU_WINDOW_WIN32_PLOT_WINDOW_H

// The plot of the two samples in a window of its own, owned by the main
// window, filling it at any size and DPI. Ctrl+C puts it on the clipboard as
// a bitmap (CF_DIB) and as an enhanced metafile (CF_ENHMETAFILE), which word
// processors paste as a drawing; Escape closes it. Screen readers read what
// it shows as its description.

#include <windows.h>

#include <memory>

#include "window/plot.h"

namespace mwu::win32 {

// Paints a plot's shapes onto `dc`, `scale` device pixels to a unit.
void PaintPicture(HDC dc, const plot::Picture& picture, double scale);

// Shows `samples` in the plot window of `owner`, making the window if it is
// not open; returns it.
HWND ShowPlotWindow(HWND owner, std::shared_ptr<const plot::Samples> samples);
// The plot window of `owner` if it is open, else null.
HWND PlotWindowOf(HWND owner);
// Shows `samples` in `plot`, or closes it when there are none.
void UpdatePlotWindow(HWND plot, std::shared_ptr<const plot::Samples> samples);
// What `plot` shows.
std::shared_ptr<const plot::Samples> PlotSamples(HWND plot);
// Puts the plot on the clipboard.
void CopyPlot(HWND plot);

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_PLOT_WINDOW_H
