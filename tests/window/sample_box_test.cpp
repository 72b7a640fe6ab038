// The sample box's Qt side: which command each key gives, its menu, the
// clipboard and memory on the real widget, and what screen readers read,
// edit and hear. What each command does is the shared control's, tested
// with it.

#include "window/qt/sample_box.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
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

  void keysGiveCommands_data();
  void keysGiveCommands();
  void menuHasEveryEditWithItsShortcut();
  void leavesOutLinesThatAreNotNumbers();
  void pasteKeepsEveryCharacterAndOneBreakPerLine();
  void replacingABigColumnKeepsMemoryBounded();
  void screenReadersReadByUnit_data();
  void screenReadersReadByUnit();
  void screenReadersEditTheBox();
  void screenReadersHearEveryChange();
};

using Command = mwu::SampleControl::Command;

void SampleBoxTest::keysGiveCommands_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("command");  // -1: none (typing, or left to the window)
  QTest::addColumn<bool>("extend");
  const int ctrl = Qt::ControlModifier;
  const int shift = Qt::ShiftModifier;
  auto row = [](const char* name, Qt::Key key, int modifiers, int command, bool extend = false) {
    QTest::newRow(name) << int(key) << modifiers << command << extend;
  };
  row("Right", Qt::Key_Right, 0, int(Command::NextChar));
  row("Shift+Left", Qt::Key_Left, shift, int(Command::PreviousChar), true);
  row("Ctrl+Right", Qt::Key_Right, ctrl, int(Command::NextWord));
  row("Ctrl+Shift+Left", Qt::Key_Left, ctrl | shift, int(Command::PreviousWord), true);
  row("Up", Qt::Key_Up, 0, int(Command::PreviousLine));
  row("Shift+Down", Qt::Key_Down, shift, int(Command::NextLine), true);
  row("Page Down", Qt::Key_PageDown, 0, int(Command::NextPage));
  row("Home", Qt::Key_Home, 0, int(Command::LineStart));
  row("Shift+End", Qt::Key_End, shift, int(Command::LineEnd), true);
  row("Ctrl+Home", Qt::Key_Home, ctrl, int(Command::DocumentStart));
  row("Ctrl+Shift+End", Qt::Key_End, ctrl | shift, int(Command::DocumentEnd), true);
  row("Backspace", Qt::Key_Backspace, 0, int(Command::Backspace));
  row("Delete", Qt::Key_Delete, 0, int(Command::DeleteForward));
  row("Ctrl+Backspace", Qt::Key_Backspace, ctrl, int(Command::DeleteWordBackward));
  row("Ctrl+Delete", Qt::Key_Delete, ctrl, int(Command::DeleteWordForward));
  row("Enter", Qt::Key_Return, 0, int(Command::NewLine));
  row("Ctrl+Enter", Qt::Key_Return, ctrl, int(Command::NewLine));
  row("keypad Enter", Qt::Key_Enter, 0, int(Command::NewLine));
  row("Ctrl+A", Qt::Key_A, ctrl, int(Command::SelectAll));
  row("Ctrl+C", Qt::Key_C, ctrl, int(Command::Copy));
  row("Ctrl+X", Qt::Key_X, ctrl, int(Command::Cut));
  row("Ctrl+V", Qt::Key_V, ctrl, int(Command::Paste));
  row("Ctrl+Z", Qt::Key_Z, ctrl, int(Command::Undo));
  row("Ctrl+Shift+Z", Qt::Key_Z, ctrl | shift, int(Command::Redo));
  row("Ctrl+Y, as on Windows", Qt::Key_Y, ctrl, int(Command::Redo));
  row("a letter types", Qt::Key_A, 0, -1);
  row("Ctrl+B", Qt::Key_B, ctrl, -1);
  row("Escape", Qt::Key_Escape, 0, -1);
}

void SampleBoxTest::keysGiveCommands() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, command);
  QFETCH(bool, extend);
  const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
  const auto given = SampleBoxCommandOf(event);
  QCOMPARE(given ? int(given->first) : -1, command);
  if (given) QCOMPARE(given->second, extend);
}

// The box's menu: every edit with its shortcut, greyed where it cannot act
// now; choosing an entry runs it.
void SampleBoxTest::menuHasEveryEditWithItsShortcut() {
  box_->setText("12");  // a new text: nothing to undo
  box_->select(0, 1);
  QApplication::clipboard()->setText("9");
  QContextMenuEvent open(QContextMenuEvent::Keyboard, {}, box_->mapToGlobal(QPoint()));
  QApplication::sendEvent(box_.get(), &open);
  auto* menu = box_->findChild<QMenu*>();
  QVERIFY(menu != nullptr);
  QStringList shown;
  for (const QAction* action : menu->actions()) {
    shown << (action->isSeparator() ? QStringLiteral("-")
                                    : action->text() + " " + action->shortcut().toString() +
                                          (action->isEnabled() ? "" : " (off)"));
  }
  const QString redo = QKeySequence(QKeySequence::Redo).toString();
  QCOMPARE(shown,
           QStringList({"&Undo Ctrl+Z (off)", "&Redo " + redo + " (off)", "-", "Cu&t Ctrl+X",
                        "&Copy Ctrl+C", "&Paste Ctrl+V", "&Delete Del", "-", "Select &All Ctrl+A",
                        "-", "&Leave Out Lines That Are Not Numbers Ctrl+Shift+L (off)"}));
  menu->actions().at(3)->trigger();
  QCOMPARE(box_->text(), "2");
  QCOMPARE(QApplication::clipboard()->text(), "1");
  menu->close();
}

// A pasted column with a heading, "NA" and blank lines: the menu entry and
// its key leave out the lines with no digit, "12.5kg" stays; Ctrl+Z brings
// them back.
void SampleBoxTest::leavesOutLinesThatAreNotNumbers() {
  const QString column = "Weight\n12\nNA\n\n12.5kg\n7\n";
  box_->setText(column);
  QContextMenuEvent open(QContextMenuEvent::Keyboard, {}, box_->mapToGlobal(QPoint()));
  QApplication::sendEvent(box_.get(), &open);
  auto* menu = box_->findChild<QMenu*>();
  QVERIFY(menu != nullptr);
  QAction* leaveOut = menu->actions().last();
  QCOMPARE(leaveOut->text(), "&Leave Out Lines That Are Not Numbers");
  QVERIFY(leaveOut->isEnabled());
  leaveOut->trigger();
  menu->close();
  QCOMPARE(box_->text(), "12\n12.5kg\n7\n");
  QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(box_->text(), column);
  QTest::keyClick(box_.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(box_->text(), "12\n12.5kg\n7\n");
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
