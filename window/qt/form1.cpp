#include "window/qt/form1.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "window/form_description.h"
#include "window/qt/announcer.h"
#include "window/qt/entry_delegate.h"
#include "window/qt/entry_list_model.h"
#include "window/qt/focus_tips.h"
#include "window/qt/multi_line_box.h"
#include "window/qt/plot_window.h"
#include "window/qt/result_box.h"
#include "window/qt/result_list.h"
#include "window/qt/sample_box.h"
#include "window/qt/wait_cursor.h"

namespace {

namespace form = mwu::form;

QColor ToQColor(form::Colour c) { return {c.red, c.green, c.blue}; }

// Twips as pixels at 96 dots per inch; Qt's high-DPI scaling maps these
// pixels to larger screens.
QRect ToPixels(const form::Place& p) {
  constexpr int kDpi = 96;
  return {form::TwipsToPixels(p.left, kDpi), form::TwipsToPixels(p.top, kDpi),
          form::TwipsToPixels(p.width, kDpi), form::TwipsToPixels(p.height, kDpi)};
}

QFont ToQFont(const form::Font& f) {
  QStringList families;
  for (const char* face : f.faces) families << QString::fromLatin1(face);
  QFont font;
  font.setFamilies(families);
  font.setPointSizeF(f.points);
  font.setBold(f.bold);
  return font;
}

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A box's text as the calculator takes it.
std::u16string_view TextOf(const SampleBox* box) { return box->model().text(); }

// Sets the tooltip and the accessible description, which are the same text;
// unchanged, they are left alone, as each change is an event that screen
// readers take up.
void Describe(QWidget* control, const QString& tip) {
  if (control->toolTip() != tip) control->setToolTip(tip);
  if (control->accessibleDescription() != tip) control->setAccessibleDescription(tip);
}

template <typename T>
T* Child(const QWidget* form, const char* name) {
  return form->findChild<T*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
#if defined(__GLIBC__)
  // Columns of a million values come and go with every paste and COMPUTE:
  // blocks of a megabyte or more are taken from the system and given back
  // when freed. Left to glibc, the threshold rises to the largest block
  // freed so far, and later work blocks of that size stay in the process
  // after use, adding to the next COMPUTE's peak.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(FromUtf8(form::WindowCaption()));
  setWindowIcon(QIcon(QStringLiteral(":/mwu-calc.svg")));
  setFont(ToQFont(form::kDefaultFont));
  resize(ToPixels({0, 0, form::kClientWidth, form::kClientHeight}).size());

  for (int i = 0; i < static_cast<int>(form::kControls.size()); ++i) {
    controls_[static_cast<std::size_t>(i)] = createControl(i);
  }
  text1_ = static_cast<SampleBox*>(controls_[form::kSampleA]);
  text2_ = static_cast<SampleBox*>(controls_[form::kSampleB]);
  command1_ = static_cast<QPushButton*>(controls_[form::kCompute]);
  command2_ = static_cast<QPushButton*>(controls_[form::kExit]);
  setTabOrderChain();
  copyResults_ = new QAction(tr("Copy &Results"), this);
  copyResults_->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
  copyResults_->setShortcutContext(Qt::WindowShortcut);
  copyResults_->setEnabled(false);  // nothing to copy before COMPUTE
  connect(copyResults_, &QAction::triggered, this, &Form1::copyResults);
  addAction(copyResults_);
  showPlot_ = new QAction(tr("Show &Plot"), this);
  showPlot_->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
  showPlot_->setShortcutContext(Qt::WindowShortcut);
  showPlot_->setEnabled(false);  // nothing to plot before COMPUTE
  connect(showPlot_, &QAction::triggered, this, &Form1::showPlot);
  addAction(showPlot_);
  connect(command1_, &QPushButton::clicked, this, &Form1::computeClicked);
  connect(command2_, &QPushButton::clicked, this, &Form1::exitClicked);
  for (const std::size_t index : {form::kSampleA, form::kSampleB}) {
    const char sample = form::SampleOf(index);
    connect(static_cast<SampleBox*>(controls_[index]), &SampleBox::outOfMemory, this,
            [this, sample](qsizetype pastedLines) {
              present(calculator_.editFailed(sample, pastedLines));
            });
  }
  announcer_ = new Announcer(this);
  present(calculator_.opening(), false);
  Child<QWidget>(this, form::kFocusOrder.front())->setFocus();
}

// The control kControls[index] describes, named for tests and accessibility
// tools, at its place and in its font.
QWidget* Form1::createControl(int index) {
  const form::Control& c = form::kControls[static_cast<std::size_t>(index)];
  const QString caption = QString::fromUtf8(c.caption);
  QWidget* control = nullptr;
  switch (c.kind) {
    case form::Kind::Label: {
      auto* label = new QLabel(caption, this);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(c.wrap);
      QPalette palette = label->palette();
      palette.setColor(QPalette::Window, ToQColor(form::kBackground));
      // Black on the yellow, whatever colours the desktop's theme gives text.
      palette.setColor(QPalette::WindowText, Qt::black);
      label->setPalette(palette);
      label->setAutoFillBackground(true);
      control = label;
      break;
    }
    case form::Kind::SampleBox:
      control = new SampleBox(this);
      break;
    case form::Kind::ResultBox:
    case form::Kind::VerdictBox: {
      if (c.kind == form::Kind::ResultBox) {
        control = new ResultBox(this);
      } else {
        auto* box = new MultiLineBox(this);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        box->setTabChangesFocus(true);  // Tab walks the focus order, as in every box
        control = box;
      }
      // The box's own menu, with Copy Results below it.
      control->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(control, &QWidget::customContextMenuRequested, this,
              [this, control](const QPoint& at) { showResultsMenu(control, at); });
      if (focusTips_ == nullptr) focusTips_ = new FocusTips(this);
      control->installEventFilter(focusTips_);
      break;
    }
    case form::Kind::List:
      control = createList(c.name).view;
      break;
    case form::Kind::Button: {
      auto* button = new QPushButton(caption, this);
      button->setAutoDefault(false);
      button->setDefault(false);
      control = button;
      break;
    }
  }
  control->setObjectName(QLatin1String(c.name));
  control->setGeometry(ToPixels(c.place));
  if (c.font != nullptr) control->setFont(ToQFont(*c.font));
  if (*c.accessibleName != '\0') control->setAccessibleName(QString::fromUtf8(c.accessibleName));
  return control;
}

ResultList Form1::createList(const char* name) {
  ResultList list = CreateResultList(this);
  const int number = QLatin1String(name).back().toLatin1() - '1';  // List1 .. List3
  lists_[static_cast<std::size_t>(number)] = list;
  return list;
}

void Form1::setTabOrderChain() {
  for (std::size_t i = 0; i + 1 < form::kFocusOrder.size(); ++i) {
    setTabOrder(Child<QWidget>(this, form::kFocusOrder[i]),
                Child<QWidget>(this, form::kFocusOrder[i + 1]));
  }
}

void Form1::showResultsMenu(QWidget* box, const QPoint& at) {
  ShowResultsMenu(box, at, calculator_, [this](form::Command command) {
    if (command == form::Command::CopyResults) copyResults();
    if (command == form::Command::ShowPlot) showPlot();
  });
}

// The whole result, as tab-separated rows for spreadsheets and e-mail and as
// an HTML table for word processors.
void Form1::copyResults() const {
  const form::Clip clip = calculator_.results();
  if (clip.text.empty()) return;
  auto* data = new QMimeData;
  data->setText(FromUtf8(clip.text));
  data->setHtml(FromUtf8(clip.html));
  QGuiApplication::clipboard()->setMimeData(data);
}

void Form1::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(form::kBackground));
}

void Form1::computeClicked() {
  const WaitCursor wait(true);
  // The old rows go first: their memory may be needed for the new ones.
  for (const ResultList& list : lists_) list.model->clear();
  present(calculator_.compute(TextOf(text1_), TextOf(text2_),
                              text1_->model().valueCount() + text2_->model().valueCount()));
}

void Form1::present(form::Presentation shown, bool announce) {
  for (std::size_t i = 0; i < form::kControlCount; ++i) {
    QWidget* control = controls_[i];
    const form::ControlShow& s = shown.controls[i];
    switch (form::kControls[i].kind) {
      case form::Kind::Label:
        static_cast<QLabel*>(control)->setText(FromUtf8(s.text));
        break;
      case form::Kind::Button:
        static_cast<QPushButton*>(control)->setText(FromUtf8(s.text));
        break;
      case form::Kind::SampleBox:  // holds what the user typed
        break;
      case form::Kind::ResultBox:
        // The box words its tooltip itself, as only it knows whether it
        // cuts its text off.
        static_cast<ResultBox*>(control)->showResult(s);
        continue;
      case form::Kind::VerdictBox:
        static_cast<MultiLineBox*>(control)->setPlainText(FromUtf8(s.text));
        break;
      case form::Kind::List: {
        if (shown.keepRows) break;
        const std::size_t list = form::ListNumber(i);
        lists_[list].rows->fitRowsTo(shown.rows[list]);
        lists_[list].model->setEntries(std::move(shown.rows[list]), std::move(shown.facts[list]));
        break;
      }
    }
    Describe(control, FromUtf8(form::ToolTipOf(s, false)));
  }
  copyResults_->setEnabled(calculator_.hasResults());
  showPlot_->setEnabled(calculator_.hasResults());
  // An open plot follows each COMPUTE.
  if (plot_ != nullptr && plot_->isVisible()) {
    if (calculator_.plot() != nullptr) {
      plot_->showSamples(calculator_.plot());
    } else {
      plot_->close();
    }
  }
  if (announce) announcer_->say(FromUtf8(shown.announcement));
}

void Form1::showPlot() {
  if (calculator_.plot() == nullptr) return;
  if (plot_ == nullptr) {
    plot_ = new PlotWindow(this);
    // Beside this window, within the screen's free area; the frame as wide
    // as this window's.
    const QRect frame = frameGeometry();
    const QRect screen = this->screen()->availableGeometry();
    const QSize edges = frame.size() - size();
    const mwu::plot::Rect place = mwu::plot::PlotPlace(
        {double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())},
        {double(screen.x()), double(screen.y()), double(screen.width()), double(screen.height())},
        mwu::plot::kDefaultWidth + edges.width(), mwu::plot::kDefaultHeight + edges.height());
    plot_->resize(int(place.width) - edges.width(), int(place.height) - edges.height());
    plot_->move(int(place.left), int(place.top));
  }
  plot_->showSamples(calculator_.plot());
  plot_->show();
  plot_->raise();
  plot_->activateWindow();
}

void Form1::exitClicked() { QCoreApplication::exit(0); }
