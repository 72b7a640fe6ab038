// The sample box as a user edits it: keys and the clipboard on the real
// widget, then its text, cursor and undo history.

#include "window/qt/sample_box.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>
#include <QTestEventList>
#include <memory>

// AddressSanitizer holds freed memory back on purpose: memory bounds do not
// hold under it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MWU_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define MWU_ASAN 1
#endif

namespace {

// The process's resident memory in bytes (Linux).
qint64 ResidentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

QString Column(int lines, int seed) {
  QString text;
  for (int i = 0; i < lines; ++i) text += QString::number((i * 7919 + seed) % 1000000) + '\n';
  return text;
}

}  // namespace

class SampleBoxTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SampleBox> box_;

  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(box_.get(), key, modifiers);
  }

 private slots:
  void init() {
    box_ = std::make_unique<SampleBox>();
    box_->resize(105, 265);
    box_->show();
    QVERIFY(QTest::qWaitForWindowExposed(box_.get()));
  }
  void cleanup() { box_.reset(); }

  void editing_data();
  void editing();
  void undoTakesBackTypingRunByRun();
  void pasteKeepsEveryCharacterAndOneBreakPerLine();
  void replacingABigColumnKeepsMemoryBounded();
  void screenReadersReadByUnit_data();
  void screenReadersReadByUnit();
  void screenReadersEditTheBox();
  void screenReadersHearEveryChange();
};

void SampleBoxTest::editing_data() {
  QTest::addColumn<QTestEventList>("events");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("cursor");

  auto events = [](std::initializer_list<std::pair<QString, Qt::Key>> steps) {
    QTestEventList list;
    for (const auto& [typed, key] : steps) {
      if (!typed.isEmpty()) list.addKeyClicks(typed);
      if (key != Qt::Key_unknown) list.addKeyClick(key);
    }
    return list;
  };
  constexpr Qt::Key kNone = Qt::Key_unknown;
  QTest::newRow("Enter starts a new line")
      << events({{"12", Qt::Key_Return}, {"3", kNone}}) << "12\n3" << 4;
  QTest::newRow("Backspace at a line's start joins it to the line above")
      << events({{"1", Qt::Key_Return}, {"2", Qt::Key_Home}, {"", Qt::Key_Backspace}}) << "12" << 1;
  QTest::newRow("Delete at a line's end joins the next line")
      << events({{"1", Qt::Key_Return}, {"2", Qt::Key_Up}, {"", Qt::Key_End}, {"", Qt::Key_Delete}})
      << "12" << 1;
  QTest::newRow("Up keeps the column")
      << events({{"1234", Qt::Key_Return}, {"56", Qt::Key_Up}, {"x", kNone}}) << "12x34\n56" << 3;
  QTest::newRow("Down past the last line goes to its end") << events({{"12", Qt::Key_Return},
                                                                      {"3", Qt::Key_Up},
                                                                      {"", Qt::Key_Down},
                                                                      {"", Qt::Key_Down},
                                                                      {"4", kNone}})
                                                           << "12\n34" << 5;
  QTest::newRow("typing replaces a selection") << [] {
    QTestEventList list;
    list.addKeyClicks("12");
    list.addKeyClick(Qt::Key_Return);
    list.addKeyClicks("34");
    list.addKeyClick(Qt::Key_Up, Qt::ShiftModifier);
    list.addKeyClicks("9");
    return list;
  }() << "129" << 3;
  QTest::newRow("Ctrl+Backspace deletes a word") << [] {
    QTestEventList list;
    list.addKeyClicks("12 34 56");
    list.addKeyClick(Qt::Key_Backspace, Qt::ControlModifier);
    return list;
  }() << "12 34 " << 6;
  QTest::newRow("Ctrl+Delete deletes up to the next word") << [] {
    QTestEventList list;
    list.addKeyClicks("12 34");
    list.addKeyClick(Qt::Key_Home);
    list.addKeyClick(Qt::Key_Delete, Qt::ControlModifier);
    return list;
  }() << "34" << 0;
  QTest::newRow("Ctrl+A and Delete empty the box") << [] {
    QTestEventList list;
    list.addKeyClicks("12");
    list.addKeyClick(Qt::Key_Return);
    list.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    list.addKeyClick(Qt::Key_Delete);
    return list;
  }() << "" << 0;
}

void SampleBoxTest::editing() {
  QFETCH(QTestEventList, events);
  QFETCH(QString, text);
  QFETCH(int, cursor);
  events.simulate(box_.get());
  QCOMPARE(box_->text(), text);
  QCOMPARE(box_->cursorPosition(), cursor);
}

void SampleBoxTest::undoTakesBackTypingRunByRun() {
  QTest::keyClicks(box_.get(), "12");
  key(Qt::Key_Return);
  QTest::keyClicks(box_.get(), "34");
  key(Qt::Key_Backspace);
  key(Qt::Key_Backspace);
  QCOMPARE(box_->text(), "12\n");
  key(Qt::Key_Z, Qt::ControlModifier);  // the two Backspaces
  QCOMPARE(box_->text(), "12\n34");
  key(Qt::Key_Z, Qt::ControlModifier);  // "34"
  key(Qt::Key_Z, Qt::ControlModifier);  // Enter
  QCOMPARE(box_->text(), "12");
  key(Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(box_->text(), "12\n");
  QCOMPARE(box_->cursorPosition(), 3);
  // Both redo chords redo, whichever platform the user came from.
  key(Qt::Key_Z, Qt::ControlModifier);
  key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(box_->text(), "12\n");
}

// CR LF, a lone CR and the Unicode separators are each one line break; a
// no-break space, a NUL and a character beyond 16 bits stay as they are, and
// copying gives the text back.
void SampleBoxTest::pasteKeepsEveryCharacterAndOneBreakPerLine() {
  const QString odd = QStringLiteral("4") + QChar(0x00A0) + QStringLiteral("5") + QChar(0) +
                      QString::fromUcs4(U"\U0001F600");
  QApplication::clipboard()->setText("1\r\n2\r3" + QString(QChar::LineSeparator) + odd);
  key(Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(box_->text(), "1\n2\n3\n" + odd);
  QCOMPARE(box_->lineCount(), 4);
  key(Qt::Key_A, Qt::ControlModifier);
  key(Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), box_->text());
}

// Replacing a column again and again holds no more than the column and the
// one it replaced, so undo can bring that back. One column of 200,000 lines
// is 1.4 million characters: 2.8 MB of text and 1.6 MB of line index.
// Bound: 8 MB of growth over two more replacements, about twice one column;
// keeping each replaced column would grow by well over that.
void SampleBoxTest::replacingABigColumnKeepsMemoryBounded() {
  constexpr int kLines = 200'000;
  const QString first = Column(kLines, 1);
  const QString second = Column(kLines, 2);
  QApplication::clipboard()->setText(first);
  key(Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(box_->lineCount(), kLines + 1);
  QApplication::clipboard()->setText(second);
  key(Qt::Key_A, Qt::ControlModifier);
  key(Qt::Key_V, Qt::ControlModifier);
  const qint64 settled = ResidentBytes();
  for (const QString* column : {&first, &second}) {
    QApplication::clipboard()->setText(*column);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
  }
  QCOMPARE(box_->text(), second);
  const qint64 grown = ResidentBytes() - settled;
#ifdef MWU_ASAN
  Q_UNUSED(grown);
#else
  QVERIFY2(grown < (qint64{8} << 20), qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
#endif

  // Typing after it, then undo: the typing, then the replacement.
  QTest::keyClicks(box_.get(), "5");
  key(Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(box_->text(), second);
  key(Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(box_->text(), first);
  key(Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(box_->text(), second);

  // A cleared column comes back.
  key(Qt::Key_A, Qt::ControlModifier);
  key(Qt::Key_Delete);
  QCOMPARE(box_->text(), "");
  key(Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(box_->text(), second);
}

// What a screen reader reads through the text interface: line, word and
// character at offsets, as Orca asks for them.
void SampleBoxTest::screenReadersReadByUnit_data() {
  QTest::addColumn<int>("offset");
  QTest::addColumn<int>("boundary");
  QTest::addColumn<QString>("at");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  // The box holds "12 34\n\n5\n" + U+1F600 + "x": offsets 0-5, 6, 7-8, 9-11.
  const QString pair = QString::fromUcs4(U"\U0001F600");
  const int line = QAccessible::LineBoundary;
  const int word = QAccessible::WordBoundary;
  const int character = QAccessible::CharBoundary;
  QTest::newRow("first line") << 1 << line << "12 34\n"
                              << ""
                              << "\n";
  QTest::newRow("empty line") << 6 << line << "\n"
                              << "12 34\n"
                              << "5\n";
  QTest::newRow("last line, from the end") << 12 << line << pair + "x"
                                           << "5\n"
                                           << "";
  QTest::newRow("paragraph is a line") << 7 << int(QAccessible::ParagraphBoundary) << "5\n"
                                       << "\n"
                                       << pair + "x";
  QTest::newRow("word with its blank") << 4 << word << "34\n"
                                       << "12 "
                                       << "\n";
  QTest::newRow("character") << 1 << character << "2"
                             << "1"
                             << " ";
  QTest::newRow("surrogate pair from its second half") << 10 << character << pair << "\n"
                                                       << "x";
  QTest::newRow("whole text") << 3 << int(QAccessible::NoBoundary) << "12 34\n\n5\n" + pair + "x"
                              << ""
                              << "";
}

void SampleBoxTest::screenReadersReadByUnit() {
  QFETCH(int, offset);
  QFETCH(int, boundary);
  QFETCH(QString, at);
  QFETCH(QString, before);
  QFETCH(QString, after);
  box_->setText("12 34\n\n5\n" + QString::fromUcs4(U"\U0001F600") + "x");
  QAccessibleTextInterface* text =
      QAccessible::queryAccessibleInterface(box_.get())->textInterface();
  QVERIFY(text != nullptr);
  const auto type = QAccessible::TextBoundaryType(boundary);
  int start = 0;
  int end = 0;
  const QString got = text->textAtOffset(offset, type, &start, &end);
  QCOMPARE(got, at);
  QCOMPARE(text->text(start, end), at);
  QCOMPARE(text->textBeforeOffset(offset, type, &start, &end), before);
  QCOMPARE(text->textAfterOffset(offset, type, &start, &end), after);
}

// A screen reader sets the text, edits it, moves the caret and selects, as
// the user would; every edit is undone by Ctrl+Z like the user's own.
void SampleBoxTest::screenReadersEditTheBox() {
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(box_.get());
  QCOMPARE(box->role(), QAccessible::EditableText);
  QVERIFY(box->state().editable && box->state().multiLine);
  QAccessibleEditableTextInterface* edit = box->editableTextInterface();
  QAccessibleTextInterface* text = box->textInterface();
  QVERIFY(edit != nullptr && text != nullptr);

  edit->replaceText(0, text->characterCount(), "1\n2\n3");
  QCOMPARE(box_->text(), "1\n2\n3");
  QCOMPARE(box->text(QAccessible::Value), "1\n2\n3");
  edit->insertText(2, "9");
  edit->deleteText(0, 2);
  QCOMPARE(text->text(0, -1).isEmpty(), true);  // an end before the start reads nothing
  QCOMPARE(text->text(0, text->characterCount()), "92\n3");

  text->setCursorPosition(3);
  QCOMPARE(box_->cursorPosition(), 3);
  text->setSelection(0, 1, 4);
  int start = 0;
  int end = 0;
  QCOMPARE(text->selectionCount(), 1);
  text->selection(0, &start, &end);
  QCOMPARE(std::make_pair(start, end), std::make_pair(1, 4));
  QCOMPARE(box_->selectedText(), "2\n3");
  text->removeSelection(0);
  QCOMPARE(text->selectionCount(), 0);

  const QRect cell = text->characterRect(0);
  QVERIFY(cell.width() > 0 && cell.height() > 0);
  QCOMPARE(text->offsetAtPoint(cell.center()), 0);

  key(Qt::Key_Z, Qt::ControlModifier);  // the deletion
  QCOMPARE(box_->text(), "1\n92\n3");
  key(Qt::Key_Z, Qt::ControlModifier);  // the insertion
  key(Qt::Key_Z, Qt::ControlModifier);  // the replacement
  QCOMPARE(box_->text(), "");
}

namespace {

// What a screen reader was told, one line per event.
QStringList& Heard() {
  static QStringList heard;
  return heard;
}

void Listen(QAccessibleEvent* event) {
  switch (event->type()) {
    case QAccessible::TextInserted: {
      auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
      Heard() << QStringLiteral("insert %1 \"%2\"").arg(e->changePosition()).arg(e->textInserted());
      break;
    }
    case QAccessible::TextRemoved: {
      auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
      Heard() << QStringLiteral("remove %1 \"%2\"").arg(e->changePosition()).arg(e->textRemoved());
      break;
    }
    case QAccessible::TextUpdated: {
      auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
      Heard() << QStringLiteral("update %1 \"%2\" -> \"%3\"")
                     .arg(e->changePosition())
                     .arg(e->textRemoved(), e->textInserted());
      break;
    }
    case QAccessible::TextCaretMoved:
      Heard() << QStringLiteral("caret %1")
                     .arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
      break;
    case QAccessible::TextSelectionChanged: {
      auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
      Heard() << QStringLiteral("selection %1-%2").arg(e->selectionStart()).arg(e->selectionEnd());
      break;
    }
    default:
      break;
  }
}

}  // namespace

void SampleBoxTest::screenReadersHearEveryChange() {
  QTest::keyClicks(box_.get(), "12");
  // As the platform's bridge does when a screen reader starts.
  QPlatformAccessibility* bridge = QGuiApplicationPrivate::platformIntegration()->accessibility();
  QVERIFY(bridge != nullptr);
  bridge->setActive(true);
  QAccessible::installUpdateHandler(Listen);
  Heard().clear();

  QTest::keyClicks(box_.get(), "3");
  key(Qt::Key_Backspace);
  key(Qt::Key_Left);
  key(Qt::Key_Left, Qt::ShiftModifier);
  QApplication::clipboard()->setText("7\r\n8");
  key(Qt::Key_V, Qt::ControlModifier);

  const QStringList heard = Heard();
  QAccessible::installUpdateHandler(nullptr);
  bridge->setActive(false);
  QCOMPARE(heard, QStringList({
                      "insert 2 \"3\"",
                      "caret 3",
                      "remove 2 \"3\"",
                      "caret 2",
                      "caret 1",
                      "caret 0",
                      "selection 0-1",
                      "update 0 \"1\" -> \"7\n8\"",
                      "caret 3",
                  }));
}

QTEST_MAIN(SampleBoxTest)
#include "sample_box_test.moc"
