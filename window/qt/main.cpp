#include <QApplication>
#include <cstdio>
#include <new>

#include "window/qt/form1.h"

#ifdef MWU_TEST_HOOKS
#include "window/qt/test_hooks.h"
#endif

namespace {

// The last resort for a step that ran out of memory where nothing caught it:
// the event is dropped and the program goes on, with the user's text, rather
// than ending.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
      std::fputs("mwu-calc: not enough memory for the last step; it was not done\n", stderr);
      return false;
    }
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  Application app(argc, argv);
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
