#include "window/qt/form1.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QXmlStreamReader>
#include <memory>
#include <random>

#include "engine/u_test.h"
#include "tests/support/allocation_limit.h"
#include "tests/window/find_control.h"
#include "window/presentation.h"
#include "window/qt/announcer.h"
#include "window/qt/entry_delegate.h"
#include "window/qt/plot_window.h"
#include "window/qt/result_box.h"
#include "window/qt/sample_box.h"

namespace {

// Text of any of the window's text boxes, whichever kind it is.
QString BoxText(const QWidget* box) {
  if (const auto* line = qobject_cast<const QLineEdit*>(box)) return line->text();
  if (const auto* sample = qobject_cast<const SampleBox*>(box)) return sample->text();
  return qobject_cast<const QPlainTextEdit*>(box)->toPlainText();
}

QStringList ListItems(const QTableView* list) {
  QStringList items;
  const QAbstractItemModel* model = list->model();
  for (int row = 0; row < model->rowCount(); ++row) items << model->index(row, 0).data().toString();
  return items;
}

// Right-clicks `box` and returns the menu that opens (null if none).
QMenu* OpenMenu(QWidget* box) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(box, &event);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* m = qobject_cast<QMenu*>(w); m != nullptr && m->isVisible()) return m;
  }
  return nullptr;
}

QString Caption(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (const auto* button = qobject_cast<const QPushButton*>(w)) return button->text();
  return w->toolTip();
}

}  // namespace

class Form1Test : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Form1> form_;

  template <typename T = QWidget>
  T* control(const QString& name) const {
    return FindControl<T>(form_.get(), name);
  }

  // Types a sample the way a user does: characters and Return keys.
  void typeLines(const QString& box, const QStringList& lines) {
    QWidget* w = control(box);
    QTest::mouseClick(w, Qt::LeftButton);
    for (const QString& line : lines) {
      QTest::keyClicks(w, line);
      QTest::keyClick(w, Qt::Key_Return);
    }
  }

  void clickCompute() { QTest::mouseClick(control("Command1"), Qt::LeftButton); }

  // A = 1..20 and B = 21..40, typed, and COMPUTE clicked.
  void computeTheTypicalRun() {
    QStringList a;
    QStringList b;
    for (int v = 1; v <= 20; ++v) a << QString::number(v);
    for (int v = 21; v <= 40; ++v) b << QString::number(v);
    typeLines("Text1", a);
    typeLines("Text2", b);
    clickCompute();
  }

 private slots:
  void init() {
    form_ = std::make_unique<Form1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  void cleanup() { form_.reset(); }

  // State: a new window. Expected: every control where it belongs, with its
  // caption and font; 805 x 554 pixels of client area.
  void layout_data();
  void layout();
  void captionsFitTheirControls();
  void paddedCaptionsStandOverTheirControls();
  void yellowBehindEverything();
  void opensEmptyWithFocusInSampleA();
  void tabWalksTheFocusOrder();
  void computeShowsTheTypicalRun();
  void computeWithEmptyBoxes();
  void secondComputeShowsOnlyNewEntries();
  void showsExactlyWhatTheEngineComputes();
  void everyControlShowsTheLastCompute_data();
  void everyControlShowsTheLastCompute();
  void computeIsAnnounced();
  void listsAreHeardAsTables();
  void plotOpensFollowsCopiesAndCloses();
  void resultsWiderThanTheirBoxesShowTheirStart();
  void entriesWiderThanTheirListKeepTagAndRank();
  void aLongValueStaysOnOneLine();
  void verdictCarriesThePValue();
  void listsCopyOut();
  void resultsCopyAsTextAndTable();
  void uBoxTellsTheEffectSizes();
  void keyboardFocusShowsTheTooltip();
  void valuesNotReadAsTypedAreMarked();
  void runningOutOfMemoryLosesNothing();
  void exitEndsTheProgram_data();
  void exitEndsTheProgram();
};

void Form1Test::layout_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QRect>("geometry");   // pixels: twips / 15
  QTest::addColumn<QString>("caption");  // label or button caption, else tooltip
  QTest::addColumn<double>("points");    // 0: the window's default font
  QTest::addColumn<bool>("bold");

  const QString b23(23, QLatin1Char(' '));
  const QString b42(42, QLatin1Char(' '));
  const QString b5(5, QLatin1Char(' '));
  // clang-format off
  QTest::newRow("Label1")   << "QLabel" << QRect(48, 16, 113, 25) << "SAMPLE 'A' RESULTS" << 0.0 << false;
  QTest::newRow("Text1")    << "SampleBox" << QRect(48, 72, 105, 265) << "" << 9.75 << true;
  QTest::newRow("Label2")   << "QLabel" << QRect(192, 16, 137, 25) << "SAMPLE 'B' RESULTS" << 0.0 << false;
  QTest::newRow("Text2")    << "SampleBox" << QRect(192, 72, 105, 265) << "" << 9.75 << true;
  QTest::newRow("Label3")   << "QLabel" << QRect(344, 16, 129, 41) << "Combined and Sorted 'A' and 'B' results" << 0.0 << false;
  QTest::newRow("List1")    << "QTableView" << QRect(344, 80, 121, 260) << "Your sorted data" << 9.75 << true;
  QTest::newRow("Command1") << "QPushButton" << QRect(512, 8, 89, 41) << "COMPUTE" << 0.0 << false;
  QTest::newRow("Command2") << "QPushButton" << QRect(608, 8, 89, 41) << "EXIT" << 0.0 << false;
  QTest::newRow("Label8")   << "QLabel" << QRect(512, 56, 257, 17) << "Sample 'A' Ranks" + b23 + "Sample 'B' Ranks" << 0.0 << false;
  QTest::newRow("List2")    << "QTableView" << QRect(504, 80, 105, 264) << "" << 0.0 << false;
  QTest::newRow("List3")    << "QTableView" << QRect(656, 80, 105, 264) << "" << 0.0 << false;
  QTest::newRow("Label4")   << "QLabel" << QRect(48, 352, 89, 17) << "Count of 'A'" << 0.0 << false;
  QTest::newRow("Text3")    << "ResultBox" << QRect(48, 376, 89, 25) << "" << 9.75 << true;
  QTest::newRow("Label5")   << "QLabel" << QRect(192, 352, 73, 17) << "Count of 'B'" << 0.0 << false;
  QTest::newRow("Text4")    << "ResultBox" << QRect(192, 376, 89, 27) << "" << 9.75 << true;
  QTest::newRow("Label6")   << "QLabel" << QRect(504, 352, 89, 17) << "Rank Sum A" << 0.0 << false;
  QTest::newRow("Text5")    << "ResultBox" << QRect(504, 376, 65, 25) << "" << 0.0 << false;
  QTest::newRow("Label7")   << "QLabel" << QRect(656, 352, 89, 17) << "Rank Sum B" << 0.0 << false;
  QTest::newRow("Text6")    << "ResultBox" << QRect(656, 376, 65, 27) << "" << 0.0 << false;
  QTest::newRow("Label9")   << "QLabel" << QRect(504, 416, 249, 17) << b5 + "U(A)" + b42 + "U(B)" << 0.0 << false;
  QTest::newRow("Text7")    << "ResultBox" << QRect(504, 432, 65, 25) << "" << 0.0 << false;
  QTest::newRow("Text8")    << "ResultBox" << QRect(656, 432, 65, 25) << "" << 0.0 << false;
  QTest::newRow("Label10")  << "QLabel" << QRect(48, 416, 185, 33) << "Mann-Whitney U =" << 13.5 << true;
  QTest::newRow("Text9")    << "ResultBox" << QRect(248, 416, 105, 33) << "" << 13.5 << true;
  QTest::newRow("Label11")  << "QLabel" << QRect(48, 464, 129, 25) << "Significance :" << 12.0 << true;
  QTest::newRow("Text10")   << "MultiLineBox" << QRect(192, 464, 385, 49) << "" << 12.0 << true;
  // clang-format on
}

void Form1Test::layout() {
  QFETCH(QString, kind);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(double, points);
  QFETCH(bool, bold);
  const QWidget* w = control(QString::fromLatin1(QTest::currentDataTag()));
  QCOMPARE(QString::fromLatin1(w->metaObject()->className()), kind);
  QCOMPARE(w->parentWidget(), form_.get());
  QCOMPARE(w->geometry(), geometry);
  QCOMPARE(Caption(w), caption);
  QCOMPARE(w->font().pointSizeF(), points > 0 ? points : form_->font().pointSizeF());
  QCOMPARE(w->font().bold(), bold);
  if (const auto* button = qobject_cast<const QPushButton*>(w)) {
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
  }
  if (const auto* box = qobject_cast<const QPlainTextEdit*>(w)) {
    // The verdict box scrolls only while its text does not fit.
    QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(!box->isReadOnly());
  }
  if (const auto* box = qobject_cast<const SampleBox*>(w)) {
    QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  }
  if (const auto* line = qobject_cast<const QLineEdit*>(w)) QVERIFY(!line->isReadOnly());
  QCOMPARE(form_->size(), QSize(805, 554));
  // The 26 controls, and nothing else on view (the screen readers' notifier
  // draws nothing).
  int onView = 0;
  for (const QWidget* child : form_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    onView += qobject_cast<const Announcer*>(child) == nullptr ? 1 : 0;
  QCOMPARE(onView, 26);
  QVERIFY(form_->windowTitle().startsWith("Mann-Whitney U Test on Unpaired Samples : mwu-calc "));
}

// Every label's caption is readable in full: on one line, or wrapped inside
// a box tall enough for it.
void Form1Test::captionsFitTheirControls() {
  for (const QLabel* label : form_->findChildren<QLabel*>()) {
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    const QRect needed =
        label->wordWrap() ? metrics.boundingRect(room, Qt::TextWordWrap, label->text())
                          : QRect(0, 0, metrics.horizontalAdvance(label->text()), metrics.height());
    QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
             qPrintable(label->objectName()));
  }
  for (const QPushButton* button : form_->findChildren<QPushButton*>()) {
    QVERIFY(button->sizeHint().width() <= button->width());
  }
}

// "Sample 'B' Ranks" starts over List3 and "U(B)" over Text8.
void Form1Test::paddedCaptionsStandOverTheirControls() {
  const struct {
    const char* label;
    const char* secondHalf;
    const char* beneath;
  } rows[] = {{"Label8", "Sample 'B' Ranks", "List3"}, {"Label9", "U(B)", "Text8"}};
  for (const auto& row : rows) {
    const auto* label = control<QLabel>(row.label);
    const QString text = label->text();
    const QString lead = text.left(text.lastIndexOf(QLatin1String(row.secondHalf)));
    const QFontMetrics metrics(label->font());
    const int start = label->x() + metrics.horizontalAdvance(lead);
    const int end = label->x() + metrics.horizontalAdvance(text);
    const QRect beneath = control(row.beneath)->geometry();
    QVERIFY2(start >= beneath.left() && end <= beneath.right() + 1, row.label);
  }
}

void Form1Test::yellowBehindEverything() {
  const QImage image = form_->grab().toImage();
  const QColor yellow(255, 255, 0);
  QCOMPARE(image.pixelColor(2, 2), yellow);  // the window itself
  QCOMPARE(image.pixelColor(790, 540), yellow);
  QCOMPARE(image.pixelColor(48 + 112, 16 + 24), yellow);  // a label's corner
  QVERIFY(image.pixelColor(100, 200) != yellow);          // inside Text1
}

void Form1Test::opensEmptyWithFocusInSampleA() {
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  QCOMPARE(QApplication::focusWidget(), control("Text1"));
  for (int i = 1; i <= 10; ++i)
    QCOMPARE(BoxText(control(QStringLiteral("Text%1").arg(i))), QString());
  for (const char* list : {"List1", "List2", "List3"})
    QCOMPARE(ListItems(control<QTableView>(list)), {});
}

void Form1Test::tabWalksTheFocusOrder() {
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  const QStringList order = {"Text1", "List1", "Command1", "Command2", "Text2",
                             "Text3", "Text4", "List2",    "Text5",    "Text6",
                             "List3", "Text7", "Text8",    "Text9",    "Text10"};
  for (const QString& expected : order) {
    QCOMPARE(QApplication::focusWidget()->objectName(), expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  QCOMPARE(QApplication::focusWidget()->objectName(), order.front());
}

// A = 1..20, B = 21..40: ranks 1..40, rank sums 210 and 610, U(A) 400,
// U(B) 0, U 0, z = -200 / sqrt(20 x 20 x 41 / 12) = -5.41.
void Form1Test::computeShowsTheTypicalRun() {
  QStringList a;
  QStringList b;
  QStringList combined;
  for (int v = 1; v <= 20; ++v) a << QString::number(v);
  for (int v = 21; v <= 40; ++v) b << QString::number(v);
  for (int v = 1; v <= 40; ++v)
    combined << QStringLiteral("%1 : %2 :  %1").arg(v).arg(v <= 20 ? 'A' : 'B');
  typeLines("Text1", a);
  typeLines("Text2", b);
  clickCompute();

  QCOMPARE(ListItems(control<QTableView>("List1")), combined);
  QCOMPARE(ListItems(control<QTableView>("List2")), combined.mid(0, 20));
  QCOMPARE(ListItems(control<QTableView>("List3")), combined.mid(20));
  const std::pair<const char*, const char*> boxes[] = {
      {"Text3", " 20"},
      {"Text4", " 20"},
      {"Text5", " 210"},
      {"Text6", " 610"},
      {"Text7", " 400"},
      {"Text8", " 0"},
      {"Text9", " 0"},
      {"Text10",
       "Standard Normal Deviate = -5.41\n This is significant at the P<=0.05\n"
       "Exact P < 0.0001, two-sided"}};
  for (const auto& [box, shown] : boxes) QCOMPARE(BoxText(control(box)), QString(shown));
  // The typed samples are left as they were.
  QCOMPARE(BoxText(control("Text1")), a.join('\n') + '\n');
}

void Form1Test::computeWithEmptyBoxes() {
  clickCompute();
  for (int i = 3; i <= 9; ++i) QCOMPARE(BoxText(control(QStringLiteral("Text%1").arg(i))), " 0");
  for (const char* list : {"List1", "List2", "List3"})
    QCOMPARE(ListItems(control<QTableView>(list)), {});
  QCOMPARE(BoxText(control("Text10")), "Consult a Statistical Table\nSamples A and B are empty");
}

void Form1Test::secondComputeShowsOnlyNewEntries() {
  typeLines("Text1", {"2", "1"});
  typeLines("Text2", {"2", "1"});
  clickCompute();
  QCOMPARE(ListItems(control<QTableView>("List1")),
           QStringList({"1 : A :  1.5", "1 : B :  1.5", "2 : B :  3.5", "2 : A :  3.5"}));

  control<SampleBox>("Text2")->clear();
  typeLines("Text2", {"7"});
  clickCompute();
  QCOMPARE(ListItems(control<QTableView>("List1")),
           QStringList({"1 : A :  1", "2 : A :  2", "7 : B :  3"}));
  QCOMPARE(ListItems(control<QTableView>("List3")), QStringList({"7 : B :  3"}));
  QCOMPARE(BoxText(control("Text4")), " 1");
  QCOMPARE(BoxText(control("Text10")), "Consult a Statistical Table\nExact P = 0.6667, two-sided");
}

// Random samples, typed; every list and box must show the engine's result
// for the same texts, entry for entry.
void Form1Test::showsExactlyWhatTheEngineComputes() {
  std::mt19937 rng(2026);
  const char* pool[] = {"1", "2.5", "-3", "1.0", "7", "x", "0", "12", "2.50", "1e1"};
  for (int round = 0; round < 4; ++round) {
    QStringList a;
    QStringList b;
    const int sizeA = 5 + static_cast<int>(rng() % 25);
    const int sizeB = 5 + static_cast<int>(rng() % 25);
    for (int i = 0; i < sizeA; ++i) a << pool[rng() % std::size(pool)];
    for (int i = 0; i < sizeB; ++i) b << pool[rng() % std::size(pool)];
    control<SampleBox>("Text1")->clear();
    control<SampleBox>("Text2")->clear();
    typeLines("Text1", a);
    typeLines("Text2", b);
    clickCompute();

    const mwu::TestResult r = mwu::ComputeTest((a.join("\r\n") + "\r\n").toStdString(),
                                               (b.join("\r\n") + "\r\n").toStdString());
    auto items = [](const mwu::EntryList& list) {
      QStringList out;
      for (const std::string_view e : list) out << QString::fromUtf8(e.data(), qsizetype(e.size()));
      return out;
    };
    QCOMPARE(ListItems(control<QTableView>("List1")), items(r.combined));
    QCOMPARE(ListItems(control<QTableView>("List2")), items(r.ranksA));
    QCOMPARE(ListItems(control<QTableView>("List3")), items(r.ranksB));
    const std::pair<const char*, std::string> boxes[] = {
        {"Text3", mwu::FormatNumber(static_cast<double>(r.countA))},
        {"Text4", mwu::FormatNumber(static_cast<double>(r.countB))},
        {"Text5", mwu::FormatNumber(r.rankSumA)},
        {"Text6", mwu::FormatNumber(r.rankSumB)},
        {"Text7", mwu::FormatNumber(r.uA)},
        {"Text8", mwu::FormatNumber(r.uB)},
        {"Text9", r.uText}};
    for (const auto& [box, shown] : boxes)
      QCOMPARE(BoxText(control(box)), QString::fromStdString(shown));
    // The verdict's own lines first, as the engine words them.
    const QString verdict = QString::fromStdString(r.verdict).replace("\r\n", "\n");
    QVERIFY(
        BoxText(control("Text10")).startsWith(verdict.endsWith('\n') ? verdict : verdict + '\n'));
  }
}

// A = B = 1..n with n = 100,001: each value is a tied pair with ranks 2k - 1
// and 2k, so RA = RB = sum (2k - 0.5) = n (n + 1) - n / 2 = 10000250001.5;
// U(A) = U(B) = n^2 + n (n + 1) / 2 - RA = n^2 / 2 = 5000100000.5, which is
// also the mean: z = 0. Each text is wider than its box.
namespace {

QString Lines(int from, int to) {
  QString text;
  for (int v = from; v <= to; ++v) text += QString::number(v) + '\n';
  return text;
}

// R's sleep data, extra hours of sleep under two drugs.
const QString kSleepA = "0.7\n-1.6\n-0.2\n-1.2\n-0.1\n3.4\n3.7\n0.8\n0.0\n2.0";
const QString kSleepB = "1.9\n0.8\n1.1\n0.1\n-0.1\n4.4\n5.5\n1.6\n4.6\n3.4";

}  // namespace

void Form1Test::everyControlShowsTheLastCompute_data() {
  QTest::addColumn<QStringList>("first");   // A, B
  QTest::addColumn<QStringList>("second");  // A, B
  QTest::addColumn<QStringList>("cut");     // the boxes too narrow for the second result
  const QStringList small{Lines(1, 5), Lines(6, 10)};
  const QStringList wide{Lines(1, 100'001), Lines(1, 100'001)};  // rank sums 10000250001.5
  QTest::newRow("sleep, then 1..5 and 6..10")
      << QStringList{kSleepA, kSleepB} << small << QStringList{};
  QTest::newRow("cut off, then small") << wide << small << QStringList{};
  QTest::newRow("sleep, then cut off") << QStringList{kSleepA, kSleepB} << wide
                                       << QStringList{"Text5", "Text6", "Text7", "Text8", "Text9"};
}

// After two COMPUTEs with different data every control shows what the
// second presentation says: texts, rows, tooltips and descriptions alike.
void Form1Test::everyControlShowsTheLastCompute() {
  QFETCH(QStringList, first);
  QFETCH(QStringList, second);
  QFETCH(QStringList, cut);
  for (const QStringList& samples : {first, second}) {
    control<SampleBox>("Text1")->setText(samples[0]);
    control<SampleBox>("Text2")->setText(samples[1]);
    clickCompute();
  }
  auto engineText = [](QString text) { return text.replace('\n', "\r\n").toStdString(); };
  const mwu::form::Presentation expected =
      mwu::form::PresentationOf(mwu::ComputeTest(engineText(second[0]), engineText(second[1])));
  for (std::size_t i = 0; i < mwu::form::kControlCount; ++i) {
    const mwu::form::Control& c = mwu::form::kControls[i];
    const mwu::form::ControlShow& shown = expected.controls[i];
    const QWidget* w = control(c.name);
    switch (c.kind) {
      case mwu::form::Kind::Label:
      case mwu::form::Kind::Button:
        QCOMPARE(Caption(w), QString::fromStdString(shown.text));
        break;
      case mwu::form::Kind::SampleBox:
        QCOMPARE(BoxText(w), c.name == std::string("Text1") ? second[0] : second[1]);
        break;
      case mwu::form::Kind::ResultBox:
        QCOMPARE(qobject_cast<const ResultBox*>(w)->overflows(), cut.contains(c.name));
        [[fallthrough]];
      case mwu::form::Kind::VerdictBox:
        QCOMPARE(BoxText(w), QString::fromStdString(shown.text));
        break;
      case mwu::form::Kind::List: {
        const auto list = static_cast<std::size_t>(c.name[4] - '1');
        QStringList rows;
        for (const std::string_view entry : expected.rows[list])
          rows << QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
        QCOMPARE(ListItems(qobject_cast<const QTableView*>(w)), rows);
        break;
      }
    }
    const QString tip = QString::fromStdString(mwu::form::ToolTipOf(shown, cut.contains(c.name)));
    QVERIFY2(w->toolTip() == tip, c.name);
    QVERIFY2(w->accessibleDescription() == tip, c.name);
  }
}

namespace {

// What appeared to a screen reader as a notification, by its name.
QStringList& NotificationsShown() {
  static QStringList shown;
  return shown;
}

void ListenForNotifications(QAccessibleEvent* event) {
  if (event->type() != QAccessible::ObjectShow) return;
  QAccessibleInterface* shown = event->accessibleInterface();
  if (shown != nullptr && shown->role() == QAccessible::Notification)
    NotificationsShown() << shown->text(QAccessible::Name);
}

}  // namespace

// COMPUTE pressed from the keyboard: a notification says the outcome, and
// the focus stays on the button.
void Form1Test::computeIsAnnounced() {
  QPlatformAccessibility* bridge = QGuiApplicationPrivate::platformIntegration()->accessibility();
  QVERIFY(bridge != nullptr);
  bridge->setActive(true);
  QAccessible::installUpdateHandler(ListenForNotifications);
  NotificationsShown().clear();
  control<SampleBox>("Text1")->setText(Lines(1, 20));
  control<SampleBox>("Text2")->setText(Lines(21, 40));
  control("Command1")->setFocus();
  QTest::keyClick(control("Command1"), Qt::Key_Space);
  QTest::keyClick(control("Command1"), Qt::Key_Space);  // the same outcome again
  const QStringList shown = NotificationsShown();
  QAccessible::installUpdateHandler(nullptr);
  bridge->setActive(false);
  const QString said =
      "U = 0. Standard Normal Deviate = -5.41, significant at P <= 0.05. Exact P < 0.0001, "
      "two-sided. A tends to be smaller than B.";
  QCOMPARE(shown, QStringList({said, said}));
  QCOMPARE(QApplication::focusWidget(), control("Command1"));
}

// A screen reader asks a table for its size once, where it counts a list's
// rows one by one: each list is heard as a table of one column, whose rows
// are the list's own.
void Form1Test::listsAreHeardAsTables() {
  computeTheTypicalRun();
  const std::pair<const char*, int> lists[] = {{"List1", 40}, {"List2", 20}, {"List3", 20}};
  for (const auto& [name, rows] : lists) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(control(name));
    QCOMPARE(list->role(), QAccessible::Table);
    QCOMPARE(list->tableInterface()->rowCount(), rows);
    QCOMPARE(list->tableInterface()->columnCount(), 1);
    QCOMPARE(list->childCount(), rows);
    QAccessibleInterface* last = list->child(rows - 1);
    QCOMPARE(last->role(), QAccessible::Cell);
    QCOMPARE(last->text(QAccessible::Name), ListItems(control<QTableView>(name)).last());
    QCOMPARE(last->parent(), list);
    QCOMPARE(list->text(QAccessible::Name), control(name)->accessibleName());
  }
}

namespace {

// The circles of an SVG document, which must be well-formed XML.
int CirclesOf(const QByteArray& svg) {
  QXmlStreamReader xml(svg);
  int circles = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"circle") ++circles;
  }
  return xml.hasError() ? -1 : circles;
}

}  // namespace

// Ctrl+Shift+P opens the plot after COMPUTE; it follows the next COMPUTE;
// Ctrl+C copies it as PNG and SVG; Escape closes it; the result boxes' menus
// open it too.
void Form1Test::plotOpensFollowsCopiesAndCloses() {
  QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  QVERIFY(form_->findChild<PlotWindow*>() == nullptr);  // nothing to plot yet

  control<SampleBox>("Text1")->setText(kSleepA);
  control<SampleBox>("Text2")->setText(kSleepB);
  clickCompute();
  QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  auto* plot = form_->findChild<PlotWindow*>();
  QVERIFY(plot != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(plot));
  QVERIFY(plot->accessibleDescription().startsWith("Sample A: 10 values, median 0.35,"));
  // The shared default and minimum sizes; within the screen's free area.
  QCOMPARE(plot->size(), QSize(int(mwu::plot::kDefaultWidth), int(mwu::plot::kDefaultHeight)));
  QCOMPARE(plot->minimumSize(),
           QSize(int(mwu::plot::kMinimumWidth), int(mwu::plot::kMinimumHeight)));
  QVERIFY(plot->screen()->availableGeometry().contains(plot->frameGeometry()));

  control<SampleBox>("Text1")->setText(Lines(1, 5));
  control<SampleBox>("Text2")->setText(Lines(6, 10));
  clickCompute();
  QVERIFY(plot->isVisible());
  QVERIFY2(plot->accessibleDescription().startsWith("Sample A: 5 values, median 3,"),
           qPrintable(plot->accessibleDescription()));

  QTest::keySequence(plot, QKeySequence::Copy);
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  QVERIFY(copied->hasFormat("image/png"));
  QVERIFY(QImage::fromData(copied->data("image/png"), "PNG").width() >= plot->width());
  QCOMPARE(CirclesOf(copied->data("image/svg+xml")), 5 + 5);  // one for each value

  QTest::keyClick(plot, Qt::Key_Escape);
  QVERIFY(!plot->isVisible());

  // From the U box's menu, below Copy Results.
  QWidget* u = control("Text9");
  QMenu* menu = OpenMenu(u);
  QVERIFY(menu);
  const QList<QAction*> entries = menu->actions();
  QCOMPARE(entries.last()->text(), "Show &Plot");
  QCOMPARE(entries[entries.size() - 2]->text(), "Copy &Results");
  entries.last()->trigger();
  menu->close();
  QVERIFY(plot->isVisible());
}

void Form1Test::resultsWiderThanTheirBoxesShowTheirStart() {
  QString column;
  for (int v = 1; v <= 100'001; ++v) column += QString::number(v) + '\n';
  control<SampleBox>("Text1")->setText(column);
  control<SampleBox>("Text2")->setText(column);
  clickCompute();

  const std::pair<const char*, const char*> boxes[] = {{"Text5", " 10000250001.5"},
                                                       {"Text6", " 10000250001.5"},
                                                       {"Text7", " 5000100000.5"},
                                                       {"Text9", " 5000100000.5"}};
  for (const auto& [name, shown] : boxes) {
    const auto* box = control<ResultBox>(name);
    QCOMPARE(box->text(), QString(shown));
    QVERIFY2(box->overflows(), name);
    // Scrolled to its start: the cursor, at the first character, is at the
    // box's left edge, so the sign and the leading digits are on screen.
    QCOMPARE(box->cursorPosition(), 0);
    QVERIFY2(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 8, name);
    // The whole text heads the tooltip; the U box adds its effect sizes.
    QCOMPARE(box->toolTip().section('\n', 0, 0), QString(shown));
    QCOMPARE(box->accessibleDescription(), box->toolTip());
  }
  QCOMPARE(control<ResultBox>("Text3")->toolTip(), QString());  // " 100001" fits
  QCOMPARE(
      BoxText(control("Text10")),
      "Standard Normal Deviate =  0\nP = 1.000, two-sided, normal approximation, corrected for "
      "ties and continuity");
}

// -98765432.25 (rank 1) is wider than List2: the row leaves out the middle of
// the value, keeps the tag and the rank, and shows the whole entry on hover;
// scrolled to its end, the list shows the entry whole.
void Form1Test::entriesWiderThanTheirListKeepTagAndRank() {
  typeLines("Text1", {"-98765432.25", "5"});
  typeLines("Text2", {"3"});
  clickCompute();

  auto* list = control<QTableView>("List2");
  auto* rows = qobject_cast<EntryDelegate*>(list->itemDelegate());
  QVERIFY(rows);
  const QModelIndex wide = list->model()->index(0, 0);
  const QString entry = "-98765432.25 : A :  1";
  QCOMPARE(wide.data().toString(), entry);
  QVERIFY(rows->isWiderThanList(wide));
  const QString shown = rows->shownText(wide);
  QVERIFY2(shown.startsWith("-9") && shown.endsWith(" : A :  1") && shown.contains(QChar(0x2026)),
           qPrintable(shown));
  QCOMPARE(wide.data(Qt::ToolTipRole).toString(), entry);
  const QModelIndex narrow = list->model()->index(1, 0);
  QCOMPARE(rows->shownText(narrow), "5 : A :  3");
  QVERIFY(!rows->isWiderThanList(narrow));

  QScrollBar* sideways = list->horizontalScrollBar();
  QVERIFY(sideways->maximum() > 0);
  sideways->setValue(sideways->maximum());
  QCOMPARE(rows->shownText(wide), entry);
}

void Form1Test::aLongValueStaysOnOneLine() {
  auto* box = control<SampleBox>("Text1");
  typeLines("Text1", {"123456789.123456"});
  QCOMPARE(box->text(), "123456789.123456\n");
  QCOMPARE(box->lineCount(), 2);
  QTest::keyClick(box, Qt::Key_Up);
  QTest::keyClick(box, Qt::Key_End);
  // The box scrolls sideways to keep the cursor, at the value's end, in view.
  QVERIFY(box->horizontalScrollBar()->value() > 0);
  QTest::keyClick(box, Qt::Key_Home);
  QCOMPARE(box->horizontalScrollBar()->value(), 0);
}

// The P value rides on the verdict box: exact with ties for a small sample
// (R's coin: pvalue(wilcox_test(v ~ g, distribution = "exact")) with
// v = c(1:10, seq(2, 24, 2)), 0.01188904), from the corrected normal
// approximation for a large one (A = B = 1..100001: U(A) at its mean, P = 1).
void Form1Test::verdictCarriesThePValue() {
  QStringList a;
  QStringList b;
  for (int v = 1; v <= 10; ++v) a << QString::number(v);
  for (int v = 2; v <= 24; v += 2) b << QString::number(v);
  typeLines("Text1", a);
  typeLines("Text2", b);
  clickCompute();
  const QWidget* verdict = control("Text10");
  // (R's coin: the same with alternative = "less", 0.006001738, and "greater", 0.9949199.)
  const QString small =
      "Exact two-sided P = 0.01189 (ties included): significant at P <= 0.05\n"
      "One-sided P, A smaller = 0.006002; A larger = 0.9949";
  QCOMPARE(verdict->toolTip(), small);
  QCOMPARE(verdict->accessibleDescription(), small);
  QCOMPARE(BoxText(verdict),
           "Consult a Statistical Table\nExact P = 0.01189, two-sided, ties included");

  QString column;
  for (int v = 1; v <= 100'001; ++v) column += QString::number(v) + '\n';
  control<SampleBox>("Text1")->setText(column);
  control<SampleBox>("Text2")->setText(column);
  clickCompute();
  QCOMPARE(verdict->toolTip().section('\n', 0, 0),
           "Two-sided P = 1.000 from the normal approximation, corrected for ties and continuity "
           "(samples too large to count the exact distribution): not significant at P <= 0.05");

  control<SampleBox>("Text1")->clear();
  clickCompute();
  QCOMPARE(verdict->toolTip(), "Sample A is empty");
}

// A paste, a big edit and COMPUTE that cannot get the memory they need: the
// program goes on, the boxes hold what they held, and the verdict box says
// what happened. Allocations of 1 MB fail; a column of 200,000 lines needs
// several times that at each step.
void Form1Test::runningOutOfMemoryLosesNothing() {
  QString column;
  for (int v = 1; v <= 200'000; ++v) column += QString::number(v) + '\n';
  auto* text1 = control<SampleBox>("Text1");
  const QWidget* verdict = control("Text10");
  typeLines("Text1", {"1", "2"});
  typeLines("Text2", {"3"});
  clickCompute();
  QApplication::clipboard()->setText(column);
  {
    const AllocationLimit limit(1 << 20);
    QTest::keyClick(text1, Qt::Key_V, Qt::ControlModifier);
  }
  QCOMPARE(text1->text(), "1\n2\n");
  // The failed paste changed nothing: the results stay, and the message
  // stands above the verdict, whole, the box scrolling to show it all.
  QCOMPARE(BoxText(verdict),
           "Not enough memory to paste 200,000 lines into sample A. The box holds what it held "
           "before.\n\nConsult a Statistical Table\nExact P = 0.6667, two-sided");
  QCOMPARE(BoxText(control("Text3")), " 2");
  QCOMPARE(control<QTableView>("List1")->model()->rowCount(), 3);
  const QScrollBar* scroll = qobject_cast<const QAbstractScrollArea*>(verdict)->verticalScrollBar();
  QTRY_VERIFY(scroll->isVisibleTo(verdict) && scroll->maximum() > 0);

  text1->setText(column);
  control<SampleBox>("Text2")->setText("5\n");
  {
    const AllocationLimit limit(1 << 20);
    QTest::keyClick(text1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text1, Qt::Key_Delete);
  }
  QCOMPARE(text1->text(), column);
  QCOMPARE(BoxText(verdict),
           "Not enough memory for this edit of sample A. The box holds what it held before.\n\n"
           "Consult a Statistical Table\nExact P = 0.6667, two-sided");

  {
    const AllocationLimit limit(1 << 20);
    clickCompute();
  }
  QCOMPARE(text1->text(), column);
  QCOMPARE(BoxText(verdict),
           "Not enough memory to compute with 200,001 values. The sample boxes hold what they "
           "held before.");
  QCOMPARE(control<QTableView>("List1")->model()->rowCount(), 0);
  QCOMPARE(BoxText(control("Text3")), "");

  clickCompute();  // with memory enough
  QCOMPARE(BoxText(control("Text3")), " 200000");
}

// A pasted column with a decimal comma, an empty line and a header: those
// three rows are marked and say what was read; the clean rows are as before;
// every figure is what the same column typed as it was read gives.
void Form1Test::valuesNotReadAsTypedAreMarked() {
  control<SampleBox>("Text1")->setText("12\n1,5\n\nWeight\n7\n9\n");
  control<SampleBox>("Text2")->setText("3\n8\n");
  clickCompute();
  auto* list = control<QTableView>("List1");
  const QAbstractItemModel* model = list->model();
  QStringList notes;
  QStringList clean;
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    const QString description = index.data(Qt::AccessibleDescriptionRole).toString();
    if (description.isEmpty()) {
      clean << index.data(Qt::ToolTipRole).toString();
    } else {
      QCOMPARE(index.data(Qt::ToolTipRole).toString(), description);
      notes << index.data().toString() + " | " + description;
    }
  }
  QCOMPARE(notes, QStringList({" : A :  1.5 | Read as 0: the line is empty",
                               "Weight : A :  1.5 | Read as 0: no number in \"Weight\"",
                               "1,5 : A :  3 | Read as 1: \",5\" after the number was not read"}));
  QCOMPARE(clean,
           QStringList({"3 : B :  4", "7 : A :  5", "8 : B :  6", "9 : A :  7", "12 : A :  8"}));
  const QString tip = control("Text10")->toolTip();
  QCOMPARE(tip.section('\n', 2),
           "3 values not read as typed: sample A line 2 (\"1,5\", read as 1), sample A line 3 "
           "(empty, read as 0), sample A line 4 (\"Weight\", read as 0)");
  QCOMPARE(control("Text10")->accessibleDescription(), tip);

  // The verdict box says how many were not read, below the P value.
  const QString verdict = BoxText(control("Text10"));
  QCOMPARE(verdict.section('\n', 2),
           "2 lines are not numbers (blank, Weight) and were ranked as 0\n"
           "1 other value was not read as typed");

  QStringList figures;
  for (int i = 3; i <= 9; ++i) figures << BoxText(control(QStringLiteral("Text%1").arg(i)));
  control<SampleBox>("Text1")->setText("12\n1\n0\n0\n7\n9\n");
  clickCompute();
  for (int i = 3; i <= 9; ++i) {
    QCOMPARE(BoxText(control(QStringLiteral("Text%1").arg(i))), figures[i - 3]);
  }
  QCOMPARE(BoxText(control("Text10")), verdict.section('\n', 0, 1));
  QCOMPARE(control("Text10")->toolTip(), tip.section('\n', 0, 1));
}

// Selected entries copy out whole, one per line, in list order, by Ctrl+C;
// Ctrl+A selects the whole list. A 5,000-character value, shown with its
// middle left out, copies whole.
void Form1Test::listsCopyOut() {
  const QString wide(5000, QLatin1Char('7'));
  typeLines("Text1", {"3", "1"});
  control<SampleBox>("Text2")->setText("2\n" + wide);
  clickCompute();
  auto* list = control<QTableView>("List1");
  list->setFocus();
  const QAbstractItemModel* model = list->model();
  list->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select);
  list->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select);
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), "1 : A :  1\n3 : A :  3");
  // Beside the text, a table of value, sample and rank, for spreadsheets.
  const QString html = QApplication::clipboard()->mimeData()->html();
  QVERIFY2(html.contains("<tr><th>Value</th><th>Sample</th><th>Rank</th></tr>\n"
                         "<tr><td>1</td><td>A</td><td>1</td></tr>\n"
                         "<tr><td>3</td><td>A</td><td>3</td></tr>\n</table>"),
           qPrintable(html));

  QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(),
           "1 : A :  1\n2 : B :  2\n3 : A :  3\n" + wide + " : B :  4");
  QCOMPARE(list->actions().size(), 2);  // the context menu: Copy, Select All
}

// The typical run's report: Ctrl+Shift+C from any control, or Copy Results
// from a result box's menu, puts tab-separated rows and an HTML table on the
// clipboard. Before the first COMPUTE there is nothing to copy.
void Form1Test::resultsCopyAsTextAndTable() {
  QApplication::clipboard()->setText("before");
  QTest::keyClick(control("Text1"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(QApplication::clipboard()->text(), "before");

  computeTheTypicalRun();
  QWidget* focus = control("Text2");
  focus->setFocus();
  QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), focus);  // the copy moves no focus
  const QString text = QApplication::clipboard()->text();
  QVERIFY2(text.startsWith("Mann-Whitney U test\tSample A\tSample B\nCount\t20\t20\n"),
           qPrintable(text));
  QVERIFY2(text.contains("\n95% confidence interval\t-24\t-16\texact\n"), qPrintable(text));
  QCOMPARE(text.count('\n'), 16);
  QVERIFY(QApplication::clipboard()->mimeData()->html().contains(
      "<tr><td>Hodges-Lehmann shift A - B</td><td>-20</td></tr>"));

  // From the U box's context menu.
  QApplication::clipboard()->setText("before");
  QWidget* u = control("Text9");
  QMenu* menu = OpenMenu(u);
  QVERIFY(menu);
  QAction* copy = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == "Copy &Results") copy = action;
  }
  QVERIFY(copy && copy->isEnabled());
  QVERIFY(!menu->actions().front()->isSeparator());  // the box's own entries come first
  copy->trigger();
  menu->close();
  QCOMPARE(QApplication::clipboard()->text(), text);
}

// The U box's tooltip and description: the direction, effect sizes and the shift with its
// interval (R: wilcox.test(1:20, 21:40, conf.int = TRUE)$conf.int: -24, -16).
void Form1Test::uBoxTellsTheEffectSizes() {
  computeTheTypicalRun();
  const QString note =
      "A tends to be smaller than B: P(A > B) = 0.000; rank-biserial r = -1.000; shift A - B "
      "(Hodges-Lehmann) = -20, 95% CI -24 to -16 (exact)";
  QCOMPARE(control("Text9")->toolTip(), note);
  QCOMPARE(control("Text9")->accessibleDescription(), note);
}

// Tab onto the verdict box shows its tooltip, as a hover would; Escape hides
// it. Twenty 1s against seven 0s and thirteen 1s: the tooltip says why the
// exact P is significant where the verdict is not.
void Form1Test::keyboardFocusShowsTheTooltip() {
  QString a;
  QString b;
  for (int i = 0; i < 20; ++i) a += "1\n";
  for (int i = 0; i < 20; ++i) b += i < 7 ? "0\n" : "1\n";
  control<SampleBox>("Text1")->setText(a);
  control<SampleBox>("Text2")->setText(b);
  clickCompute();
  QCOMPARE(BoxText(control("Text10")),
           "Standard Normal Deviate = -1.89\nExact P = 0.008316, two-sided, ties included");
  QWidget* verdict = control("Text10");
  QVERIFY2(verdict->toolTip().endsWith("the standard normal deviate is not corrected for ties, so "
                                       "the exact P is the one to report."),
           qPrintable(verdict->toolTip()));

  // Tab is pressed in the U box and let go in the verdict box.
  control("Text9")->setFocus();
  QTest::keyPress(control("Text9"), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), verdict);
  QTest::keyRelease(verdict, Qt::Key_Tab);
  QTRY_VERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), verdict->toolTip());
  QTest::keyClick(verdict, Qt::Key_Escape);
  QTRY_VERIFY(!QToolTip::isVisible());

  // A click gives the focus without the tooltip.
  QTest::mouseClick(control("Text9"), Qt::LeftButton);

  QTest::mouseClick(verdict, Qt::LeftButton);
  QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
}

void Form1Test::exitEndsTheProgram_data() {
  QTest::addColumn<QString>("action");
  QTest::newRow("EXIT clicked") << "exit";
  QTest::newRow("window closed") << "close";
  QTest::newRow("nothing done: keeps running") << "";
}

// The real program, started as a child process.
void Form1Test::exitEndsTheProgram() {
  QFETCH(QString, action);
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("MWU_TEST_ACTION", action);
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(MWU_TEST_HOOKS_PROGRAM), {});
  QVERIFY(program.waitForStarted());
  if (action.isEmpty()) {
    QVERIFY2(!program.waitForFinished(1000), "the program ended by itself");
    program.kill();
    program.waitForFinished();
    return;
  }
  QVERIFY2(program.waitForFinished(30000), "the program kept running");
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
}

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
