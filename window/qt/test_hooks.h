#ifndef MWU_WINDOW_QT_TEST_HOOKS_H
#define MWU_WINDOW_QT_TEST_HOOKS_H

// Compiled only into the test build of the program (mwu-calc-test-hooks): lets
// a test drive the running program from outside. MWU_TEST_ACTION=exit clicks
// EXIT with the mouse once the event loop runs; MWU_TEST_ACTION=close closes
// the window as its title bar would.

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "window/qt/form1.h"

inline void InstallTestHooks(Form1& form) {
  const QByteArray action = qgetenv("MWU_TEST_ACTION");
  QTimer::singleShot(0, &form, [&form, action] {
    if (action == "exit") {
      QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    } else if (action == "close") {
      form.close();
    }
  });
}

#endif  // MWU_WINDOW_QT_TEST_HOOKS_H
