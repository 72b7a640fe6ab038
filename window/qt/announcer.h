#ifndef MWU_WINDOW_QT_ANNOUNCER_H
#define MWU_WINDOW_QT_ANNOUNCER_H

#include <QWidget>

// Says a sentence to screen readers without moving the focus: an empty
// widget that screen readers know as a notification, shown again with the
// sentence as its name each time; a screen reader speaks a notification as
// it appears. Nothing of it is drawn, and the mouse goes through it.
class Announcer : public QWidget {
  Q_OBJECT

 public:
  explicit Announcer(QWidget* parent);
  void say(const QString& text);
};

#endif  // MWU_WINDOW_QT_ANNOUNCER_H
