/*
 * Builds the calculator's single Qt window by hand and runs the test when COMPUTE is pressed. The
 * constructor creates every control at a fixed place in twips, converted to pixels. It then chains
 * the focus order, wires the two buttons and empties the boxes. Each list owns its EntryListModel
 * and EntryDelegate, which are kept in members so computeClicked can refill them. computeClicked
 * joins each sample box's lines with CR LF and hands both texts to mwu::ComputeTest. It then moves
 * the result's lists into the models and writes the result's figures into the result boxes.
 */
#include "window/form1.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "engine/u_test.h"
#include "window/entry_delegate.h"
#include "window/entry_list_model.h"
#include "window/multi_line_box.h"
#include "window/result_box.h"
#include "window/sample_box.h"
#include "window/wait_cursor.h"

namespace {

constexpr QColor kYellow{255, 255, 0};

// Places are given in twips; 15 twips make one pixel at 96 dots per inch.
// Qt's high-DPI scaling maps these pixels to larger screens.
QRect Twips(int left, int top, int width, int height) {
  constexpr int kTwipsPerPixel = 15;
  return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
          height / kTwipsPerPixel};
}

// The families are tried in order, so the last one, a generic name, catches a machine that has
// none of the named faces.
QFont BoldFont(const QStringList& families, double points) {
  QFont font;
  font.setFamilies(families);
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

// The Windows "System" face: a plain bold sans-serif. Liberation Sans (Arial's
// metrics) stands in where it is missing.
QFont SystemFont() { return BoldFont({"System", "Liberation Sans", "Arial", "sans-serif"}, 9.75); }

// "MS Sans Serif": the classic dialog sans-serif, also Arial-like.
QFont SansSerifFont(double points) {
  return BoldFont({"MS Sans Serif", "Liberation Sans", "Arial", "sans-serif"}, points);
}

// The layout was drawn around MS Sans Serif at 8 points. Liberation Sans at 8
// points has nearly its widths: every caption fits its control, and the
// blank-padded captions put their second halves over the controls beneath.
QFont DefaultFont() {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Liberation Sans", "Arial", "sans-serif"});
  font.setPointSizeF(8);
  return font;
}

// A sample box's text as the engine reads it: one value per line, CR LF
// between lines, every other character as typed.
std::string SampleText(const SampleBox* box) {
  const QByteArray utf8 = box->text().toUtf8();
  std::string text;
  // The reserve leaves room for the bytes plus one CR per counted line, for the CRs the loop adds.
  text.reserve(static_cast<std::size_t>(utf8.size() + box->lineCount()));
  for (const char c : utf8) {
    // A CR goes before each LF, so "12\n7" becomes "12\r\n7"; a lone CR already typed passes
    // through as it is.
    if (c == '\n') text.push_back('\r');
    text.push_back(c);
  }
  return text;
}

QString ShownText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A new control of `parent`, named for tests and accessibility tools, at its
// fixed place.
template <typename T, typename... Args>
T* NewControl(QWidget* parent, const char* name, QRect place, const Args&... args) {
  // The arguments come first and the parent last, matching Qt constructors such as QLabel(text,
  // parent); the parent then deletes the control along with itself.
  auto* control = new T(args..., parent);
  control->setObjectName(QLatin1String(name));
  control->setGeometry(place);
  return control;
}

}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Mann-Whitney U Test on Unpaired Samples : mwu-calc %1 (%2)")
                     .arg(QStringLiteral(MWU_VERSION), QStringLiteral(MWU_YEAR)));
  setWindowIcon(QIcon(QStringLiteral(":/mwu-calc.svg")));
  setFont(DefaultFont());
  // Only the size is used: 12075 by 8310 twips become 805 by 554 pixels.
  resize(Twips(0, 0, 12075, 8310).size());

  // The controls must exist before the tab chain and the connections use their pointers. load then
  // clears them, and the focus goes to sample A.
  createControls();
  setTabOrderChain();
  connect(command1_, &QPushButton::clicked, this, &Form1::computeClicked);
  connect(command2_, &QPushButton::clicked, this, &Form1::exitClicked);
  load();
  text1_->setFocus();
}

void Form1::createControls() {
  auto label = [this](const char* name, const QString& caption, QRect place, bool wrap = true) {
    auto* l = NewControl<QLabel>(this, name, place, caption);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(wrap);
    // The label's own palette and autofill paint its background yellow, matching the window rather
    // than the style's colour.
    QPalette palette = l->palette();
    palette.setColor(QPalette::Window, kYellow);
    l->setPalette(palette);
    l->setAutoFillBackground(true);
    return l;
  };
  auto lineBox = [this](const char* name, QRect place, const QString& accessibleName) {
    auto* box = NewControl<ResultBox>(this, name, place);
    box->setAccessibleName(accessibleName);
    return box;
  };
  auto sampleBox = [this](const char* name, QRect place, const QString& accessibleName) {
    auto* box = NewControl<SampleBox>(this, name, place);
    box->setAccessibleName(accessibleName);
    return box;
  };
  auto list = [this](const char* name, QRect place, const QString& accessibleName,
                     EntryListModel*& model, EntryDelegate*& rows) {
    auto* view = NewControl<QListView>(this, name, place);
    view->setAccessibleName(accessibleName);
    // Every row is as wide as the widest entry: rows are measured once, from
    // the first row's size, however many there are.
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The model and delegate are children of the view, so they are deleted with it. Their pointers
    // are handed back through the reference arguments into Form1's members.
    model = new EntryListModel(view);
    view->setModel(model);
    rows = new EntryDelegate(view);
    view->setItemDelegate(rows);
    return view;
  };
  auto button = [this](const char* name, const QString& caption, QRect place) {
    auto* b = NewControl<QPushButton>(this, name, place, caption);
    // Neither button is the default, and neither becomes it on focus.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
  };
  // The blanks pad Label8 and Label9 so that each half of the caption stands over its own list or
  // box, as kLabel8 and kLabel9 spell out.
  const QString blanks23(23, QLatin1Char(' '));
  const QString blanks42(42, QLatin1Char(' '));

  label1_ = label("Label1", QStringLiteral("SAMPLE 'A' RESULTS"), Twips(720, 240, 1695, 375));
  text1_ = sampleBox("Text1", Twips(720, 1080, 1575, 3975), QStringLiteral("Sample A values"));
  text1_->setFont(SystemFont());
  label2_ = label("Label2", QStringLiteral("SAMPLE 'B' RESULTS"), Twips(2880, 240, 2055, 375));
  text2_ = sampleBox("Text2", Twips(2880, 1080, 1575, 3975), QStringLiteral("Sample B values"));
  text2_->setFont(SystemFont());
  label3_ = label("Label3", QStringLiteral("Combined and Sorted 'A' and 'B' results"),
                  Twips(5160, 240, 1935, 615));
  list1_ = list("List1", Twips(5160, 1200, 1815, 3900),
                QStringLiteral("Combined and Sorted 'A' and 'B' results"), combinedModel_,
                combinedRows_);
  list1_->setToolTip(QStringLiteral("Your sorted data"));
  list1_->setFont(SystemFont());
  command1_ = button("Command1", QStringLiteral("COMPUTE"), Twips(7680, 120, 1335, 615));
  command2_ = button("Command2", QStringLiteral("EXIT"), Twips(9120, 120, 1335, 615));
  label8_ = label("Label8", QStringLiteral("Sample 'A' Ranks") + blanks23 + "Sample 'B' Ranks",
                  Twips(7680, 840, 3855, 255), false);
  list2_ = list("List2", Twips(7560, 1200, 1575, 3960), QStringLiteral("Sample 'A' Ranks"),
                ranksAModel_, ranksARows_);
  list3_ = list("List3", Twips(9840, 1200, 1575, 3960), QStringLiteral("Sample 'B' Ranks"),
                ranksBModel_, ranksBRows_);
  label4_ = label("Label4", QStringLiteral("Count of 'A'"), Twips(720, 5280, 1335, 255));
  text3_ = lineBox("Text3", Twips(720, 5640, 1335, 375), QStringLiteral("Count of 'A'"));
  text3_->setFont(SystemFont());
  label5_ = label("Label5", QStringLiteral("Count of 'B'"), Twips(2880, 5280, 1095, 255));
  text4_ = lineBox("Text4", Twips(2880, 5640, 1335, 405), QStringLiteral("Count of 'B'"));
  text4_->setFont(SystemFont());
  label6_ = label("Label6", QStringLiteral("Rank Sum A"), Twips(7560, 5280, 1335, 255));
  text5_ = lineBox("Text5", Twips(7560, 5640, 975, 375), QStringLiteral("Rank Sum A"));
  label7_ = label("Label7", QStringLiteral("Rank Sum B"), Twips(9840, 5280, 1335, 255));
  text6_ = lineBox("Text6", Twips(9840, 5640, 975, 405), QStringLiteral("Rank Sum B"));
  label9_ = label("Label9", QString(5, QLatin1Char(' ')) + "U(A)" + blanks42 + "U(B)",
                  Twips(7560, 6240, 3735, 255), false);
  text7_ = lineBox("Text7", Twips(7560, 6480, 975, 375), QStringLiteral("U(A)"));
  text8_ = lineBox("Text8", Twips(9840, 6480, 975, 375), QStringLiteral("U(B)"));
  label10_ = label("Label10", QStringLiteral("Mann-Whitney U ="), Twips(720, 6240, 2775, 495));
  label10_->setFont(SansSerifFont(13.5));
  text9_ = lineBox("Text9", Twips(3720, 6240, 1575, 495), QStringLiteral("Mann-Whitney U"));
  text9_->setFont(SansSerifFont(13.5));
  label11_ = label("Label11", QStringLiteral("Significance :"), Twips(720, 6960, 1935, 375));
  label11_->setFont(SansSerifFont(12));
  // The verdict box is a MultiLineBox, kept through its QPlainTextEdit base.
  text10_ = NewControl<MultiLineBox>(this, "Text10", Twips(2880, 6960, 5775, 735));
  text10_->setAccessibleName(QStringLiteral("Significance"));
  text10_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text10_->setTabChangesFocus(true);  // Tab walks the focus order, as in every box
  text10_->setFont(SansSerifFont(12));
}

void Form1::setTabOrderChain() {
  // The order matches kFocusOrder; each adjacent pair is linked, so 15 controls give 14 links.
  QWidget* const chain[] = {text1_, list1_, command1_, command2_, text2_, text3_, text4_, list2_,
                            text5_, text6_, list3_,    text7_,    text8_, text9_, text10_};
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) setTabOrder(chain[i], chain[i + 1]);
}

// Load: every text box starts empty.
void Form1::load() {
  text1_->clear();
  text2_->clear();
  // Every box starts empty, whether sample, result or verdict; the lists are not touched.
  for (ResultBox* box : {text3_, text4_, text5_, text6_, text7_, text8_, text9_}) box->clear();
  text10_->clear();
}

void Form1::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The whole client area is filled yellow on each paint, behind the labels' own yellow.
  painter.fillRect(rect(), kYellow);
}

void Form1::computeClicked() {
  const WaitCursor wait(true);
  // The lists are emptied first, so they hold nothing old whatever the test returns.
  combinedModel_->clear();
  ranksAModel_->clear();
  ranksBModel_->clear();

  // Both samples go in as CR LF text. The result carries the lists, figures, U text and verdict
  // that are read below.
  mwu::TestResult result = mwu::ComputeTest(SampleText(text1_), SampleText(text2_));

  // result.combined is moved out, so it is not read again. Each fitRowsToEntries call comes after
  // its model's setEntries, so it runs on the new entries.
  combinedModel_->setEntries(std::move(result.combined));
  combinedRows_->fitRowsToEntries();
  // The counts are long long, widened to double for FormatNumber. The boxes are filled in the same
  // order that ShownResult lists them.
  text3_->showResult(ShownText(mwu::FormatNumber(static_cast<double>(result.countA))));
  text4_->showResult(ShownText(mwu::FormatNumber(static_cast<double>(result.countB))));
  ranksAModel_->setEntries(std::move(result.ranksA));
  ranksARows_->fitRowsToEntries();
  text5_->showResult(ShownText(mwu::FormatNumber(result.rankSumA)));
  ranksBModel_->setEntries(std::move(result.ranksB));
  ranksBRows_->fitRowsToEntries();
  text6_->showResult(ShownText(mwu::FormatNumber(result.rankSumB)));
  text7_->showResult(ShownText(mwu::FormatNumber(result.uA)));
  text8_->showResult(ShownText(mwu::FormatNumber(result.uB)));
  text9_->showResult(ShownText(result.uText));
  // The verdict's CR LF becomes the box's own line break.
  text10_->setPlainText(
      ShownText(result.verdict).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Exit code 0 ends the application's event loop.
void Form1::exitClicked() { QCoreApplication::exit(0); }
