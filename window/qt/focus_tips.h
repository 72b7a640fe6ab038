#ifndef MWU_WINDOW_QT_FOCUS_TIPS_H
#define MWU_WINDOW_QT_FOCUS_TIPS_H

#include <QObject>

class QWidget;

// Shows a box's tooltip when the keyboard brings the focus to it, as a hover
// would, below the box, until the focus leaves or Escape is pressed. Watch a
// box with installEventFilter.
class FocusTips : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* shown_ = nullptr;  // a box that showed its tooltip as Tab brought the focus
};

#endif  // MWU_WINDOW_QT_FOCUS_TIPS_H
