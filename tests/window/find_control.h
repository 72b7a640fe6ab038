#ifndef MWU_TESTS_WINDOW_FIND_CONTROL_H
#define MWU_TESTS_WINDOW_FIND_CONTROL_H

#include <QString>
#include <QWidget>
#include <QtGlobal>

// The control of `form` named `name`; a missing control stops the test run
// at once, naming it, rather than crashing later on a null pointer.
template <typename T = QWidget>
T* FindControl(const QWidget* form, const QString& name) {
  T* w = form->findChild<T*>(name);
  if (!w) qFatal("no control named %s", qPrintable(name));
  return w;
}

#endif  // MWU_TESTS_WINDOW_FIND_CONTROL_H
