#include "window/qt/form1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/u_test.h"
#include "window/form_description.h"
#include "window/qt/announcer.h"
#include "window/qt/entry_delegate.h"
#include "window/qt/entry_list_model.h"
#include "window/qt/multi_line_box.h"
#include "window/qt/plot_window.h"
#include "window/qt/result_box.h"
#include "window/qt/result_list_accessible.h"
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

// A sample box's text as the engine reads it: one value per line, CR LF
// between lines, every other character as typed.
std::string SampleText(const SampleBox* box) {
  const QByteArray utf8 = box->text().toUtf8();
  std::string text;
  text.reserve(static_cast<std::size_t>(utf8.size() + box->lineCount()));
  for (const char c : utf8) {
    if (c == '\n') text.push_back('\r');
    text.push_back(c);
  }
  return text;
}

// The selected entries of a list, whole, one per line, in list order; and
// the same rows as a table of value, sample and rank.
QMimeData* SelectedEntries(const QListView& view, const EntryListModel& model) {
  std::vector<form::RowRange> ranges;
  for (const QItemSelectionRange& range : view.selectionModel()->selection()) {
    ranges.emplace_back(range.top(), range.bottom());
  }
  auto* data = new QMimeData;
  data->setText(FromUtf8(form::JoinedRows(model.entries(), ranges, "\n")));
  if (const std::string table = form::RowsTable(model.entries(), std::move(ranges)); !table.empty())
    data->setHtml(FromUtf8(table));
  return data;
}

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
              const auto step = pastedLines != 0 ? form::FailedStep::Paste : form::FailedStep::Edit;
              showFailure(step, form::OutOfMemoryText(step, sample, pastedLines));
            });
  }
  announcer_ = new Announcer(this);
  present(form::EmptyPresentation(), false);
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
      control->installEventFilter(this);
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

Form1::ResultList Form1::createList(const char* name) {
  ResultList list;
  list.view = new QListView(this);
  // Every row is as wide as the widest entry: rows are measured once, from
  // the first row's size, however many there are.
  list.view->setUniformItemSizes(true);
  list.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list.view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  HearAsTable(list.view);
  list.model = new EntryListModel(list.view);
  list.view->setModel(list.model);
  list.rows = new EntryDelegate(list.view);
  list.view->setItemDelegate(list.rows);
  // Results copy out: select rows (Shift, Ctrl, Ctrl+A) and copy them, by
  // Ctrl+C or from the context menu, one entry per line in list order.
  list.view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list.view->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* copy = new QAction(tr("&Copy"), list.view);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetShortcut);
  connect(copy, &QAction::triggered, list.view, [view = list.view, model = list.model] {
    QGuiApplication::clipboard()->setMimeData(SelectedEntries(*view, *model));
  });
  auto* all = new QAction(tr("Select &All"), list.view);
  all->setShortcut(QKeySequence::SelectAll);
  all->setShortcutContext(Qt::WidgetShortcut);
  connect(all, &QAction::triggered, list.view, &QListView::selectAll);
  list.view->addActions({copy, all});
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
  QMenu* menu = nullptr;
  if (auto* line = qobject_cast<ResultBox*>(box)) {
    menu = line->createStandardContextMenu();
  } else {
    menu = static_cast<MultiLineBox*>(box)->createStandardContextMenu(at);
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addSeparator();
  menu->addAction(copyResults_);
  menu->addAction(showPlot_);
  menu->popup(box->mapToGlobal(at));
}

// The whole result, as tab-separated rows for spreadsheets and e-mail and as
// an HTML table for word processors.
void Form1::copyResults() const {
  if (shown_.report.empty()) return;
  auto* data = new QMimeData;
  data->setText(FromUtf8(form::ReportText(shown_.report)));
  data->setHtml(FromUtf8(form::ReportHtml(shown_.report)));
  QGuiApplication::clipboard()->setMimeData(data);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QWidget*>(watched);
  if (box == nullptr) return false;
  // Below the box, as long as it has the focus, until Escape. A tooltip may
  // hide at any key, so the one shown as Tab moves the focus here is shown
  // again when Tab is let go.
  auto showTip = [box] {
    constexpr int kUntilFocusLeaves = 24 * 60 * 60 * 1000;
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), box->toolTip(), box, {},
                       kUntilFocusLeaves);
  };
  switch (event->type()) {
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::ShortcutFocusReason;
      focusTip_ = keyboard && !box->toolTip().isEmpty() ? box : nullptr;
      if (focusTip_ != nullptr) showTip();
      break;
    }
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (focusTip_ == box && !key->isAutoRepeat() &&
          (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        showTip();
      }
      focusTip_ = nullptr;
      break;
    }
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && QToolTip::isVisible()) {
        QToolTip::hideText();
      }
      focusTip_ = nullptr;
      break;
    case QEvent::FocusOut:
      if (focusTip_ == box || QToolTip::isVisible()) QToolTip::hideText();
      focusTip_ = nullptr;
      break;
    default:
      break;
  }
  return false;
}

void Form1::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(form::kBackground));
}

void Form1::computeClicked() {
  const WaitCursor wait(true);
  for (const ResultList& list : lists_) list.model->clear();
  try {
    compute();
  } catch (const std::bad_alloc&) {
    showFailure(form::FailedStep::Compute,
                form::OutOfMemoryText(form::FailedStep::Compute, 'A',
                                      text1_->model().valueCount() + text2_->model().valueCount()));
  }
}

// What a step that ran out of memory says, in the verdict box; a failed
// COMPUTE clears the lists and the other results.
void Form1::showFailure(form::FailedStep step, const std::string& message) {
  present(form::PresentationAfterFailure(step, message, shown_));
}

void Form1::compute() {
  const std::string sampleA = SampleText(text1_);
  const std::string sampleB = SampleText(text2_);
  present(form::PresentationOf(mwu::ComputeTest(sampleA, sampleB)));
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
        lists_[list].model->setEntries(std::move(shown.rows[list]));
        lists_[list].rows->fitRowsToEntries();
        break;
      }
    }
    Describe(control, FromUtf8(form::ToolTipOf(s, false)));
  }
  copyResults_->setEnabled(!shown.report.empty());
  showPlot_->setEnabled(shown.plot != nullptr);
  shown.rows = {};
  shown_ = std::move(shown);
  // An open plot follows each COMPUTE.
  if (plot_ != nullptr && plot_->isVisible()) {
    if (shown_.plot != nullptr) {
      plot_->showSamples(shown_.plot);
    } else {
      plot_->close();
    }
  }
  if (announce) this->announce(FromUtf8(shown_.announcement));
}

void Form1::announce(const QString& text) { announcer_->say(text); }

void Form1::showPlot() {
  if (shown_.plot == nullptr) return;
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
  plot_->showSamples(shown_.plot);
  plot_->show();
  plot_->raise();
  plot_->activateWindow();
}

void Form1::exitClicked() { QCoreApplication::exit(0); }
