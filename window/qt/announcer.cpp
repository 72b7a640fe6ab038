/*
 * Implements Announcer. It installs, once per process, an accessibility factory that gives
 * Announcer widgets the notification role, and it speaks a sentence by showing the widget again
 * with that sentence as its accessible name.
 */
#include "window/qt/announcer.h"

#include <QAccessibleWidget>

namespace {

QAccessibleInterface* NotificationFor(const QString& key, QObject* object) {
  if (key != QLatin1String("Announcer") || !object->isWidgetType()) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}

}  // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(NotificationFor);
    return true;
  }();
  (void)installed;
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(0, 0, 1, 1);
  hide();
}

void Announcer::say(const QString& text) {
  // Hiding first makes every show a new appearance, so a sentence is spoken even if the widget was
  // already visible.
  hide();
  setAccessibleName(text);
  show();
}
