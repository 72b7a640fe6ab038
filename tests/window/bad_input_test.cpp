// What users paste: spreadsheet columns, web text, whole files by mistake.
// Every row pastes (or types) into the real sample boxes, presses COMPUTE and
// checks what the window shows, and that the boxes still hold exactly the
// text that went in (line breaks as the box keeps them).
//
// Expected figures by hand: the rank of a value is its place in ascending
// order, ties share the average; U(A) = nA x nB + nA (nA + 1) / 2 - RA and
// U(B) likewise; U is the smaller, U(A)'s text on a tie.

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

#include "tests/window/find_control.h"
#include "window/qt/form1.h"
#include "window/qt/sample_box.h"

namespace {

// What COMPUTE shows: Text3 to Text9, in order.
using Shown = QStringList;

QString Repeated(const QString& line, int times) {
  QString text;
  text.reserve(line.size() * times);
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// A box keeps CR LF and a lone CR as its own line break, shown as LF.
QString AsTheBoxKeepsIt(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

class BadInputTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Form1> form_;

  template <typename T = QWidget>
  T* control(const char* name) const {
    return FindControl<T>(form_.get(), QLatin1String(name));
  }

  void enter(const char* box, const QString& text, bool typed) {
    auto* edit = control<SampleBox>(box);
    QTest::mouseClick(edit->viewport(), Qt::LeftButton);
    if (typed) {
      const QStringList lines = text.split(QLatin1Char('\n'));
      for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, lines[i]);
      }
      return;
    }
    QApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  }

 private slots:
  void init() {
    form_ = std::make_unique<Form1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }
  void cleanup() { form_.reset(); }

  void badInput_data();
  void badInput();
};

void BadInputTest::badInput_data() {
  QTest::addColumn<QString>("sampleA");
  QTest::addColumn<QString>("sampleB");
  QTest::addColumn<bool>("typed");         // typed key by key, else pasted
  QTest::addColumn<Shown>("shown");        // Text3 .. Text9
  QTest::addColumn<QString>("verdict");    // Text10
  QTest::addColumn<QStringList>("list1");  // List1's first items
  QTest::addColumn<int>("list1Rows");
  QTest::addColumn<QString>("list1Last");  // List1's last item

  const QString table = QStringLiteral("Consult a Statistical Table");

  // 1 (rank 1), 3 (rank 3) in A; 2 (rank 2) in B: RA = 4, RB = 2, U(A) = U(B) = 1.
  const QString nul = QStringLiteral("1") + QChar(0) + QStringLiteral("2");
  QTest::newRow("NUL byte ends the number, so 1<NUL>2 reads as 1 and the NUL stays in the box")
      << nul + "\n3"
      << "2" << false << Shown{" 2", " 1", " 4", " 2", " 1", " 1", " 1"} << table
      << QStringList{nul + " : A :  1", "2 : B :  2", "3 : A :  3"} << 3 << "3 : A :  3";

  // The replacement character is no digit: 0 (rank 1), 7 (rank 3) | 6 (rank 2).
  const QString replaced = QString::fromUtf8(
      "\xff"
      "5");
  QTest::newRow("invalid UTF-8 arrives as a replacement character, which reads as 0")
      << replaced + "\n7"
      << "6" << false << Shown{" 2", " 1", " 4", " 2", " 1", " 1", " 1"} << table
      << QStringList{replaced + " : A :  1", "6 : B :  2", "7 : A :  3"} << 3 << "7 : A :  3";

  // Ten million digits are beyond the double range: +infinity, rank 2; 1 in B, rank 1.
  QTest::newRow("a 10 MB line is one value, read in full; the list leaves out its middle")
      << QString(10'000'000, QLatin1Char('7')) << "1" << false
      << Shown{" 1", " 1", " 2", " 1", " 0", " 1", " 0"} << table << QStringList{"1 : B :  1"} << 2
      << QString(4032, QLatin1Char('7')) + QChar(0x2026) + QString(55, QLatin1Char('7')) +
             " : A :  2";

  // A million zeros tie: every rank is 500000.5, RA = 500000500000, U(A) = U(B) = 0.
  QTest::newRow("1,000,000 empty lines are a million counted zeros, all tied")
      << Repeated(QStringLiteral("\n"), 1'000'000) << "" << false
      << Shown{" 1000000", " 0", " 500000500000", " 0", " 0", " 0", " 0"} << table
      << QStringList{" : A :  500000.5"} << 1'000'000 << " : A :  500000.5";

  // -inf (B, rank 1) < 5 (rank 2) < +inf (rank 3): RA = 5, RB = 1, U(A) = 0, U(B) = 2.
  QTest::newRow("1E400 and -1E400 read as plus and minus infinity, ranked last and first")
      << "1E400\n5"
      << "-1E400" << false << Shown{" 2", " 1", " 5", " 1", " 0", " 2", " 0"} << table
      << QStringList{"-1E400 : B :  1", "5 : A :  2", "1E400 : A :  3"} << 3 << "1E400 : A :  3";

  // -1 (B, rank 1) < &H10 read as 0 (rank 2).
  QTest::newRow("&H10 is no hexadecimal literal: it reads as 0")
      << "&H10"
      << "-1" << false << Shown{" 1", " 1", " 2", " 1", " 0", " 1", " 0"} << table
      << QStringList{"-1 : B :  1", "&H10 : A :  2"} << 2 << "&H10 : A :  2";

  // B12, NB, A5 read as 0 and tie (rank 2); 3 has rank 4, 4 rank 5. RA = 8, RB = 7,
  // U(A) = 6 + 6 - 8 = 4, U(B) = 6 + 3 - 7 = 2. The exchange sort moves A5 before 3.
  QTest::newRow("letters read as 0; an A or B inside a value keeps it in its own sample")
      << "B12\nNB\n3"
      << "A5\n4" << true << Shown{" 3", " 2", " 8", " 7", " 4", " 2", " 2"} << table
      << QStringList{"B12 : A :  2", "NB : A :  2", "A5 : B :  2", "3 : A :  4", "4 : B :  5"} << 5
      << "4 : B :  5";

  // NA is 0 (rank 1) and counts; 1, 2 ranks 2, 3; 3 in B rank 4. U(A) = 3 + 6 - 6 = 3.
  QTest::newRow("NA for a missing value is a value of 0 and is counted")
      << "NA\n1\n2"
      << "3" << false << Shown{" 3", " 1", " 6", " 4", " 3", " 0", " 0"} << table
      << QStringList{"NA : A :  1", "1 : A :  2", "2 : A :  3", "3 : B :  4"} << 4 << "3 : B :  4";

  // 1,5 reads as 1 and ties with B's 1 (ranks 1.5); 2 rank 3. RA = 4.5, U(A) = 2 + 3 - 4.5.
  QTest::newRow("a decimal comma ends the number: 1,5 reads as 1")
      << "1,5\n2"
      << "1" << true << Shown{" 2", " 1", " 4.5", " 1.5", " .5", " 1.5", " .5"} << table
      << QStringList{"1,5 : A :  1.5", "1 : B :  1.5", "2 : A :  3"} << 3 << "2 : A :  3";

  // "1<no-break space>000" is 1 (rank 2); "<Unicode minus>5" is 0 (rank 1); 2 in B rank 3.
  const QString nbsp = QStringLiteral("1") + QChar(0x00A0) + QStringLiteral("000");
  const QString minus = QChar(0x2212) + QStringLiteral("5");
  QTest::newRow("a no-break space or a Unicode minus ends the number; the box keeps both")
      << nbsp + "\n" + minus << "2" << false << Shown{" 2", " 1", " 3", " 3", " 2", " 0", " 0"}
      << table << QStringList{minus + " : A :  1", nbsp + " : A :  2", "2 : B :  3"} << 3
      << "2 : B :  3";

  // 3, 1, 2 (ranks 4, 2, 3) | 0 (rank 1): RA = 9, RB = 1, U(A) = 0, U(B) = 3.
  QTest::newRow("CR alone breaks lines like CR LF")
      << "3\r1\r2"
      << "0" << false << Shown{" 3", " 1", " 9", " 1", " 0", " 3", " 0"} << table
      << QStringList{"0 : B :  1", "1 : A :  2", "2 : A :  3", "3 : A :  4"} << 4 << "3 : A :  4";

  // A = 1..4 with every break style, B = 5, 6 with LF: ranks 1..6, RA = 10, RB = 11.
  QTest::newRow("LF only and mixed line breaks give one value per line")
      << "1\n2\r\n3\r4"
      << "5\n6\n"
      << false << Shown{" 4", " 2", " 10", " 11", " 8", " 0", " 0"} << table
      << QStringList{"1 : A :  1", "2 : A :  2", "3 : A :  3", "4 : A :  4"} << 6 << "6 : B :  6";

  // 1 (B) < 1E299 < 1E400 = infinity: ranks 1, 2, 3; RA = 5, U(A) = 2 + 3 - 5 = 0.
  const QString digits300 = QStringLiteral("1") + QString(299, QLatin1Char('0'));
  QTest::newRow("a value of 300 digits is a finite number, below 1E400")
      << digits300 + "\n1E400"
      << "1" << false << Shown{" 2", " 1", " 5", " 1", " 0", " 2", " 0"} << table
      << QStringList{"1 : B :  1", digits300 + " : A :  2", "1E400 : A :  3"} << 3
      << "1E400 : A :  3";

  // 200,020 equal values share the rank 100010.5: RA = 200000 x 100010.5, RB = 20 x
  // 100010.5; U(A) = 4000000 + 20000100000 - 20002100000 = 2000000 = U(B); z = 0.
  QTest::newRow("a sample of 200,000 equal values: one shared rank, deviate 0")
      << Repeated(QStringLiteral("5\n"), 200'000) << Repeated(QStringLiteral("5\n"), 20) << false
      << Shown{" 200000", " 20", " 20002100000", " 2000210", " 2000000", " 2000000", " 2000000"}
      << "Standard Normal Deviate =  0\n"
      << QStringList{"5 : A :  100010.5"} << 200'020 << "5 : B :  100010.5";
}

void BadInputTest::badInput() {
  QFETCH(QString, sampleA);
  QFETCH(QString, sampleB);
  QFETCH(bool, typed);
  QFETCH(Shown, shown);
  QFETCH(QString, verdict);
  QFETCH(QStringList, list1);
  QFETCH(int, list1Rows);
  QFETCH(QString, list1Last);

  enter("Text1", sampleA, typed);
  enter("Text2", sampleB, typed);
  const QString boxA = control<SampleBox>("Text1")->text();
  const QString boxB = control<SampleBox>("Text2")->text();
  QCOMPARE(boxA, AsTheBoxKeepsIt(sampleA));
  QCOMPARE(boxB, AsTheBoxKeepsIt(sampleB));

  QTest::mouseClick(control("Command1"), Qt::LeftButton);

  QCOMPARE(control<SampleBox>("Text1")->text(), boxA);
  QCOMPARE(control<SampleBox>("Text2")->text(), boxB);
  Shown got;
  for (const char* box : {"Text3", "Text4", "Text5", "Text6", "Text7", "Text8", "Text9"}) {
    got << control<QLineEdit>(box)->text();
  }
  QCOMPARE(got, shown);
  // The verdict's own lines first; what the program adds below them is
  // tested with the presentation.
  const QString said = control<QPlainTextEdit>("Text10")->toPlainText();
  QVERIFY2(said == verdict || said.startsWith(verdict.endsWith('\n') ? verdict : verdict + '\n'),
           qPrintable(said));
  const QAbstractItemModel* model = control<QTableView>("List1")->model();
  QCOMPARE(model->rowCount(), list1Rows);
  for (int row = 0; row < list1.size(); ++row) {
    QCOMPARE(model->index(row, 0).data().toString(), list1[row]);
  }
  QCOMPARE(model->index(list1Rows - 1, 0).data().toString(), list1Last);
  const int rowsA = control<QTableView>("List2")->model()->rowCount();
  const int rowsB = control<QTableView>("List3")->model()->rowCount();
  QCOMPARE(rowsA + rowsB, list1Rows);
}

QTEST_MAIN(BadInputTest)
#include "bad_input_test.moc"
