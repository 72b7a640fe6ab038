#ifndef MWU_WINDOW_QT_FORM1_H
#define MWU_WINDOW_QT_FORM1_H

#include <QWidget>
#include <array>
#include <string>

#include "window/calculator.h"
#include "window/form_description.h"
#include "window/presentation.h"
#include "window/qt/result_list.h"

class Announcer;
class FocusTips;
class PlotWindow;
class QAction;
class QPushButton;
class EntryDelegate;
class EntryListModel;
class SampleBox;

// The calculator's one window, built from the shared description of its
// controls: two sample boxes, COMPUTE and EXIT, and the lists and boxes that
// show the test's results. Controls sit at fixed places and keep them when
// the window is resized. The calculator runs each step; the window shows
// what it returns.
class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void computeClicked();
  void exitClicked();

 private:
  QWidget* createControl(int index);
  ResultList createList(const char* name);
  void setTabOrderChain();
  // Sets every control from `shown`.
  void present(mwu::form::Presentation shown, bool announce = true);
  void showResultsMenu(QWidget* box, const QPoint& at);
  void copyResults() const;
  void showPlot();

  SampleBox *text1_ = nullptr, *text2_ = nullptr;
  std::array<ResultList, 3> lists_;  // List1, List2, List3
  QPushButton *command1_ = nullptr, *command2_ = nullptr;
  QAction* copyResults_ = nullptr;  // Ctrl+Shift+C, and in the result boxes' menus
  QAction* showPlot_ = nullptr;     // Ctrl+Shift+P, and in the result boxes' menus
  PlotWindow* plot_ = nullptr;      // made when first shown
  std::array<QWidget*, mwu::form::kControlCount> controls_{};  // as kControls lists them
  mwu::form::Calculator calculator_;
  FocusTips* focusTips_ = nullptr;
  Announcer* announcer_ = nullptr;  // says the outcome of each step to screen readers
};

#endif  // MWU_WINDOW_QT_FORM1_H
