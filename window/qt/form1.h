#ifndef MWU_WINDOW_QT_FORM1_H
#define MWU_WINDOW_QT_FORM1_H

#include <QWidget>
#include <array>
#include <string>

#include "window/form_description.h"
#include "window/presentation.h"

class Announcer;
class PlotWindow;
class QAction;
class QListView;
class QPushButton;
class EntryDelegate;
class EntryListModel;
class SampleBox;

// The calculator's one window, built from the shared description of its
// controls: two sample boxes, COMPUTE and EXIT, and the lists and boxes that
// show the test's results. Controls sit at fixed places and keep them when
// the window is resized.
class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A result box that gets the focus from the keyboard shows its tooltip, as
  // a hover would.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void computeClicked();
  void exitClicked();

 private:
  // One of the three result lists, with its model and row delegate.
  struct ResultList {
    QListView* view = nullptr;
    EntryListModel* model = nullptr;
    EntryDelegate* rows = nullptr;
  };

  QWidget* createControl(int index);
  ResultList createList(const char* name);
  void setTabOrderChain();
  void compute();
  void showFailure(mwu::form::FailedStep step, const std::string& message);
  // Sets every control from `shown` and keeps it, without its rows.
  void present(mwu::form::Presentation shown, bool announce = true);
  void announce(const QString& text);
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
  mwu::form::Presentation shown_;  // what the window shows, without the lists' rows
  QWidget* focusTip_ = nullptr;
  Announcer* announcer_ = nullptr;  // says the outcome of each step to screen readers    // a box
                                    // that showed its tooltip as Tab brought the focus
};

#endif  // MWU_WINDOW_QT_FORM1_H
