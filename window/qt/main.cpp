#include <QApplication>

#include "window/qt/form1.h"

#ifdef MWU_TEST_HOOKS
#include "window/qt/test_hooks.h"
#endif

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("mwu-calc"));
  QApplication::setApplicationVersion(QStringLiteral(MWU_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("mwu-calc"));

  Form1 form;
  form.show();
#ifdef MWU_TEST_HOOKS
  InstallTestHooks(form);
#endif
  return QApplication::exec();
}
