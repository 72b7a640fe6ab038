// The real window with columns of a million values: pasting, replacing and
// clearing a sample box through the keyboard, memory over repeated
// replacements, and COMPUTE from the click until every list and box is
// filled, for three shapes of data, and opening the plot of the last.
// Prints one table; run it offscreen
// (make bench does).

#include <malloc.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/u_test.h"
#include "window/calculator.h"
#include "window/qt/form1.h"
#include "window/qt/plot_window.h"
#include "window/qt/sample_box.h"

namespace {

constexpr int kLines = 1'000'000;

// The process's peak resident memory since the last ResetPeak, in MB (Linux).
double PeakMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  }
  return 0;
}

void ResetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

double ResidentMegabytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1 << 20) : 0;
}

// Milliseconds for `action` and for the events it leaves behind (painting).
double Milliseconds(const std::function<void()>& action) {
  QElapsedTimer timer;
  timer.start();
  action();
  QApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

QString Column(const std::function<int(int)>& value) {
  QString text;
  for (int i = 0; i < kLines; ++i) text += QString::number(value(i)) + QLatin1Char('\n');
  return text;
}

void Key(QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(box, key, modifiers);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  Form1 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  auto* text1 = form.findChild<SampleBox*>(QStringLiteral("Text1"));
  auto* text2 = form.findChild<SampleBox*>(QStringLiteral("Text2"));
  auto* compute = form.findChild<QPushButton*>(QStringLiteral("Command1"));
  std::mt19937 rng(7);
  const QString random = Column([&](int) { return static_cast<int>(rng() % 100'000); });
  const QString other = Column([&](int) { return static_cast<int>(rng() % 100'000); });

  std::printf("%-44s %10s %12s\n", "1,000,000-line column in Text1", "ms", "RSS MB");
  const double before = ResidentMegabytes();
  text1->setFocus();
  QApplication::clipboard()->setText(random);
  // A shared machine's pauses make single timings jump: the median of five
  // pastes into the emptied box.
  std::vector<double> pastes;
  double oneColumn = 0;
  for (int i = 0; i < 5; ++i) {
    if (i > 0) {
      Key(text1, Qt::Key_A, Qt::ControlModifier);
      Key(text1, Qt::Key_Delete);
    }
    pastes.push_back(Milliseconds([&] { Key(text1, Qt::Key_V, Qt::ControlModifier); }));
    if (i == 0) oneColumn = ResidentMegabytes();
  }
  std::sort(pastes.begin(), pastes.end());
  std::printf("%-44s %10.0f %12.0f\n", "paste (Ctrl+V) into the empty box, median", pastes[2],
              oneColumn);
  for (int round = 1; round <= 8; ++round) {
    QApplication::clipboard()->setText(round % 2 ? other : random);
    const double ms = Milliseconds([&] {
      Key(text1, Qt::Key_A, Qt::ControlModifier);
      Key(text1, Qt::Key_V, Qt::ControlModifier);
    });
    if (round == 1 || round == 8) {
      std::printf("%-44s %10.0f %12.0f\n",
                  qPrintable(QStringLiteral("replace (Ctrl+A, Ctrl+V), round %1").arg(round)), ms,
                  ResidentMegabytes());
    }
  }
  Key(text1, Qt::Key_Home, Qt::ControlModifier);
  std::vector<double> keys;
  for (const QChar c : QStringLiteral("12345678901234567890")) {
    keys.push_back(Milliseconds([&] { QTest::keyClicks(text1, QString(c)); }));
  }
  std::sort(keys.begin(), keys.end());
  std::printf("%-44s %10.1f\n", "typing at its top, per key, median", keys[keys.size() / 2]);
  std::printf("%-44s %10.1f\n", "typing at its top, per key, slowest", keys.back());
  const double clearMs = Milliseconds([&] {
    Key(text1, Qt::Key_A, Qt::ControlModifier);
    Key(text1, Qt::Key_Delete);
  });
  std::printf("%-44s %10.0f %12.0f\n", "clear (Ctrl+A, Delete)", clearMs, ResidentMegabytes());
  std::printf("memory: %.0f MB before, %.0f MB with one column (%.0f MB for it)\n\n", before,
              oneColumn, oneColumn - before);

  struct Shape {
    const char* name;
    std::function<int(int)> value;
  };
  const Shape shapes[] = {
      {"random 0-99999", [&](int) { return static_cast<int>(rng() % 100'000); }},
      {"all equal", [](int) { return 7; }},
      {"descending", [](int i) { return 4'000'000 - i; }},
  };
  // Memory: the peak while COMPUTE runs, over what the process held just
  // before (the two sample texts, and no earlier results), per value.
  // Beside each, the engine's ComputeTest alone on the same texts, as the
  // boxes hand them over: what the window adds is the rest.
  std::printf("%-44s %10s %12s %12s %12s %8s\n", "COMPUTE, 1,000,000 + 1,000,000 values", "ms",
              "peak +MB", "bytes/value", "engine ms", "ratio");
  auto* list1 = form.findChild<QTableView*>(QStringLiteral("List1"));
  for (const Shape& shape : shapes) {
    // The last shape's results go first (COMPUTE on empty boxes), and the
    // memory they held back to the system.
    text1->clear();
    text2->clear();
    QTest::mouseClick(compute, Qt::LeftButton);
    text1->setText(Column(shape.value));
    text2->setText(Column([&](int i) { return shape.value(i + kLines); }));
    QApplication::processEvents();
    malloc_trim(0);
    const double held = ResidentMegabytes();
    ResetPeak();
    const double ms = Milliseconds([&] { QTest::mouseClick(compute, Qt::LeftButton); });
    const double peak = PeakMegabytes() - held;
    if (list1->model()->rowCount() != 2 * kLines) return 1;
    const std::string a = mwu::form::Utf8(text1->model().text());
    const std::string b = mwu::form::Utf8(text2->model().text());
    const double engineMs = Milliseconds([&] { (void)mwu::ComputeTest(a, b); });
    std::printf("%-44s %10.0f %12.0f %12.0f %12.0f %8.2f\n", shape.name, ms, peak,
                peak * (1 << 20) / (2.0 * kLines), engineMs, ms / engineMs);
  }

  // Copying every row of the combined list: selecting them is the view's
  // work; building the text and handing it to the clipboard is ours.
  std::printf("\n%-44s %10s\n", "copy 2,000,000 rows of List1", "ms");
  const double selectMs = Milliseconds([&] { list1->selectAll(); });
  QAction* copy = list1->actions().value(0);
  const double copyMs = Milliseconds([&] { copy->trigger(); });
  if (QApplication::clipboard()->text().count(QLatin1Char('\n')) != 2 * kLines - 1) return 1;
  std::printf("%-44s %10.0f\n%-44s %10.0f\n", "select all (the view)", selectMs,
              "copy: text built and on the clipboard", copyMs);

  // The plot of the last result: opened and drawn once.
  std::printf("\n%-44s %10s\n", "plot of 1,000,000 + 1,000,000 values", "ms");
  PlotWindow* plot = nullptr;
  const double openMs = Milliseconds([&] {
    QTest::keySequence(&form, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    plot = form.findChild<PlotWindow*>();
    if (plot != nullptr) plot->grab();
  });
  if (plot == nullptr || !plot->isVisible()) return 1;
  const double drawMs = Milliseconds([&] { plot->grab(); });
  std::printf("%-44s %10.0f\n%-44s %10.0f\n", "open (Ctrl+Shift+P) and draw", openMs, "draw again",
              drawMs);
  return 0;
}
