// The shared window code as the page and its worker call it. The page holds
// the two sample boxes' texts (a SampleBox each, on SampleControl) and asks
// for the form's description, tooltips and menus; the worker runs COMPUTE
// on a Calculator (a WebCalculator) and hands the page what to show, the
// lists' rows as one block of characters and their ends each.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "window/calculator.h"
#include "window/colour.h"
#include "window/display.h"
#include "window/form_description.h"
#include "window/plot.h"
#include "window/presentation.h"
#include "window/progress.h"
#include "window/report.h"
#include "window/sample_control.h"

namespace mwu::web {

using emscripten::val;

namespace {

// What the browser adds to a message that memory ran out: a page gets at
// most 4 GB, the desktop program all the machine has.
constexpr const char* kOutOfMemoryNote =
    "A browser gives a page at most 4 GB; the desktop program can take more.";
// What EXIT says where the browser keeps open a page it did not open itself.
constexpr const char* kPageStaysOpen =
    "The browser keeps this page open: close its tab or window to leave.";

const char* KindName(form::Kind kind) {
  switch (kind) {
    case form::Kind::Label:
      return "label";
    case form::Kind::SampleBox:
      return "sample";
    case form::Kind::ResultBox:
      return "result";
    case form::Kind::VerdictBox:
      return "verdict";
    case form::Kind::List:
      return "list";
    case form::Kind::Button:
      return "button";
  }
  return "label";
}

val Array() { return val::array(); }

std::string Css(form::Colour c) {
  return "rgb(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
         std::to_string(c.blue) + ")";
}

// A copy of `bytes` that the page owns (a view into the module's memory
// would move when the memory grows).
template <typename T>
val Copied(const T* data, std::size_t count) {
  return val(emscripten::typed_memory_view(count, data)).call<val>("slice");
}

// What each control shows: its text and its note.
val ControlsOf(const std::array<form::ControlShow, form::kControlCount>& shown) {
  val controls = Array();
  for (const form::ControlShow& c : shown) {
    val control = val::object();
    control.set("text", c.text);
    control.set("note", c.note);
    controls.call<void>("push", control);
  }
  return controls;
}

template <typename Entry>
val MenuOf(const std::vector<Entry>& entries) {
  val menu = Array();
  for (const Entry& e : entries) {
    if (e.label == nullptr) {
      menu.call<void>("push", val::null());
      continue;
    }
    val item = val::object();
    item.set("label", std::string(e.label));
    item.set("command", static_cast<int>(e.command));
    item.set("shortcut", std::string(e.shortcut != nullptr ? e.shortcut : ""));
    item.set("enabled", e.enabled);
    menu.call<void>("push", item);
  }
  return menu;
}

}  // namespace

// The form: every control with its kind, caption, place (twips), font and
// accessible name; the focus order; the window's caption and size.
val Form() {
  val controls = Array();
  for (const form::Control& c : form::kControls) {
    const form::Font& font = c.font != nullptr ? *c.font : form::kDefaultFont;
    val faces = Array();
    for (const char* face : font.faces) {
      if (face != nullptr) faces.call<void>("push", std::string(face));
    }
    val control = val::object();
    control.set("name", std::string(c.name));
    control.set("kind", std::string(KindName(c.kind)));
    control.set("caption", std::string(c.caption));
    control.set("left", c.place.left);
    control.set("top", c.place.top);
    control.set("width", c.place.width);
    control.set("height", c.place.height);
    control.set("faces", faces);
    control.set("points", font.points);
    control.set("bold", font.bold);
    control.set("accessibleName", std::string(c.accessibleName));
    control.set("wrap", c.wrap);
    controls.call<void>("push", control);
  }
  val focus = Array();
  for (const char* name : form::kFocusOrder) focus.call<void>("push", std::string(name));
  val f = val::object();
  f.set("controls", controls);
  f.set("focusOrder", focus);
  f.set("caption", form::WindowCaption());
  f.set("width", form::kClientWidth);
  f.set("height", form::kClientHeight);
  f.set("background", Css(form::kBackground));
  // The lists' rows are drawn on white.
  f.set("misread", Css(form::MisreadColour({255, 255, 255})));
  f.set("pageStaysOpen", std::string(kPageStaysOpen));
  val plotSize = val::object();
  plotSize.set("width", plot::kDefaultWidth);
  plotSize.set("height", plot::kDefaultHeight);
  plotSize.set("minimumWidth", plot::kMinimumWidth);
  plotSize.set("minimumHeight", plot::kMinimumHeight);
  plotSize.set("title", std::string(plot::kTitle));
  f.set("plot", plotSize);
  return f;
}

// What the window shows as it opens, control by control.
val Opening() { return ControlsOf(form::Calculator().opening().controls); }

// A list row's text as it is shown where it does not fit: `fits(text)` says
// whether a text fits.
std::u16string ElideRow(const std::u16string& entry, val fits) {
  return display::ElideEntry<char16_t>(
      entry, [&](std::u16string_view text) { return fits(std::u16string(text)).as<bool>(); });
}

// Where the plot opens: PlotPlace for the form's rectangle `owner` within
// the page's, each as [left, top, width, height].
val PlotPlace(val owner, val available, double width, double height) {
  auto rect = [](const val& r) {
    return plot::Rect{r[0].as<double>(), r[1].as<double>(), r[2].as<double>(), r[3].as<double>()};
  };
  const plot::Rect place = plot::PlotPlace(rect(owner), rect(available), width, height);
  val r = Array();
  for (const double v : {place.left, place.top, place.width, place.height}) r.call<void>("push", v);
  return r;
}

std::string ToolTip(const std::string& text, const std::string& note, bool cut) {
  return form::ToolTipOf({text, note}, cut);
}

val ResultBoxMenu(bool canUndo, bool selected, bool clipboardHasText, bool hasText, bool results) {
  return MenuOf(form::ResultBoxMenu(canUndo, selected, clipboardHasText, hasText, results));
}

val ListMenu(bool selected, bool hasRows) { return MenuOf(form::ListMenu(selected, hasRows)); }

// The names of the sample boxes' and the menus' commands, with their numbers.
val Commands() {
  using C = SampleControl::Command;
  static constexpr std::pair<const char*, C> kSample[] = {
      {"NextChar", C::NextChar},
      {"PreviousChar", C::PreviousChar},
      {"NextWord", C::NextWord},
      {"PreviousWord", C::PreviousWord},
      {"NextLine", C::NextLine},
      {"PreviousLine", C::PreviousLine},
      {"NextPage", C::NextPage},
      {"PreviousPage", C::PreviousPage},
      {"LineStart", C::LineStart},
      {"LineEnd", C::LineEnd},
      {"DocumentStart", C::DocumentStart},
      {"DocumentEnd", C::DocumentEnd},
      {"Backspace", C::Backspace},
      {"DeleteForward", C::DeleteForward},
      {"DeleteWordBackward", C::DeleteWordBackward},
      {"DeleteWordForward", C::DeleteWordForward},
      {"DeleteSelection", C::DeleteSelection},
      {"NewLine", C::NewLine},
      {"SelectAll", C::SelectAll},
      {"Undo", C::Undo},
      {"Redo", C::Redo},
      {"Cut", C::Cut},
      {"Copy", C::Copy},
      {"Paste", C::Paste},
      {"LeaveOutNonNumbers", C::LeaveOutNonNumbers},
  };
  using F = form::Command;
  static constexpr std::pair<const char*, F> kForm[] = {
      {"Undo", F::Undo},
      {"Cut", F::Cut},
      {"Copy", F::Copy},
      {"Paste", F::Paste},
      {"Delete", F::Delete},
      {"SelectAll", F::SelectAll},
      {"CopyResults", F::CopyResults},
      {"ShowPlot", F::ShowPlot},
  };
  val sample = val::object();
  for (const auto& [name, command] : kSample) sample.set(name, static_cast<int>(command));
  val window = val::object();
  for (const auto& [name, command] : kForm) window.set(name, static_cast<int>(command));
  val all = val::object();
  all.set("sample", sample);
  all.set("window", window);
  return all;
}

std::string Computing(double values, double seconds) {
  return form::ComputingText(static_cast<long long>(values), seconds);
}

std::string Cancelled(double values, bool hadResults) {
  return form::CancelledText(static_cast<long long>(values), hadResults);
}

// A sample box's text and its commands, for the page's box. The page's
// `host` measures characters and does the browser's part: measure(text),
// ranOutOfMemory(lines), busy(on), copy(text), pasteFromClipboard(). The
// page brings itself up to date after each call it makes, so the control's
// news of scrolls, edits and moves is not passed on.
class SampleBox final : public SampleControl::Host {
 public:
  using Pos = SampleControl::Pos;
  explicit SampleBox(val host) : host_(std::move(host)) {}

  double measure(std::u16string_view characters) override {
    return host_.call<double>("measure", std::u16string(characters));
  }
  void scrolled() override {}
  void edited() override {}
  void cursorMoved(Pos /*cursor*/, Pos /*anchor*/) override {}
  void ranOutOfMemory(long long pastedLines) override {
    host_.call<void>("ranOutOfMemory", static_cast<double>(pastedLines));
  }
  void busy(bool on) override { host_.call<void>("busy", on); }
  void copyToClipboard(std::u16string_view text) override {
    host_.call<void>("copy", std::u16string(text));
  }
  // A page may not look at the clipboard unasked: Paste stays enabled.
  [[nodiscard]] bool clipboardHasText() const override { return true; }
  void pasteFromClipboard() override { host_.call<void>("pasteFromClipboard"); }
  [[nodiscard]] Pos changeTextLimit() const override { return 0; }

  void run(int command, bool extend) {
    control_.run(static_cast<SampleControl::Command>(command), extend);
  }
  bool typeKey(const std::u16string& typed) { return control_.typeKey(typed); }
  void type(const std::u16string& typed) { control_.type(typed); }
  double paste(const std::u16string& pasted) { return static_cast<double>(control_.paste(pasted)); }
  void replace(Pos start, Pos end, const std::u16string& text) {
    control_.replace(start, end, text);
  }
  void select(Pos anchor, Pos cursor) { control_.select(anchor, cursor); }
  void setFont(double tabStop) { control_.fontChanged(tabStop); }

  [[nodiscard]] Pos cursor() const { return control_.text().cursor(); }
  [[nodiscard]] Pos anchor() const { return control_.text().anchor(); }
  [[nodiscard]] Pos size() const { return control_.text().size(); }
  [[nodiscard]] Pos lineCount() const { return control_.text().lineCount(); }
  [[nodiscard]] Pos valueCount() const { return control_.text().valueCount(); }
  [[nodiscard]] Pos lineOf(Pos position) const { return control_.text().lineOf(position); }
  [[nodiscard]] Pos lineStart(Pos line) const { return control_.text().lineStart(line); }
  [[nodiscard]] Pos lineEnd(Pos line) const { return control_.text().lineEnd(line); }
  [[nodiscard]] std::u16string slice(Pos from, Pos to) const {
    return std::u16string(control_.text().textOf({from, to}));
  }
  [[nodiscard]] std::u16string selectedText() const { return control_.text().selectedText(); }
  [[nodiscard]] double widestLine() const { return control_.widestLine(); }
  [[nodiscard]] val menu() const { return MenuOf(control_.menu()); }
  // The text as COMPUTE takes it, UTF-8, in a block the page owns; null
  // where memory ran out.
  [[nodiscard]] val utf8() const {
    try {
      const std::string text = form::Utf8(control_.text().text());
      return Copied(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    } catch (const std::bad_alloc&) {
      return val::null();
    }
  }

 private:
  val host_;
  SampleControl control_{*this, "Ctrl+Y"};
};

// COMPUTE and what follows from its results, in the worker: the calculator,
// and the lists' rows with their facts, which the page asks after row by row.
class WebCalculator {
 public:
  // `a` and `b`: the boxes' texts, UTF-8, where the worker put them in the
  // module's memory (at their addresses, of their lengths).
  val compute(double a, double aLength, double b, double bLength, double values) {
    rows_ = {};
    facts_ = {};
    const auto text = [](double at, double length) {
      return std::string_view(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(at)),
                              static_cast<std::size_t>(length));
    };
    return shown(calculator_.computeUtf8(text(a, aLength), text(b, bLength),
                                         static_cast<long long>(values)));
  }
  // Lets go of the results, to take the next COMPUTE with the memory they
  // held.
  void release() {
    rows_ = {};
    facts_ = {};
    calculator_ = form::Calculator(kOutOfMemoryNote);
  }
  // The page or this worker could not get the memory for COMPUTE with
  // `values` values outside the calculator (the texts, the lists for the
  // page): the calculator's message, no results.
  val computeFailed(double values) {
    return shown(calculator_.computeRanOutOfMemory(static_cast<long long>(values)));
  }
  val editFailed(const std::string& sample, double pastedLines) {
    return shown(calculator_.editFailed(sample.empty() ? 'A' : sample[0],
                                        static_cast<long long>(pastedLines)));
  }
  [[nodiscard]] val results() const { return clip(calculator_.results()); }

  // What screen readers add to rows `first` on of `list`, `count` of them.
  [[nodiscard]] val rowNotes(int list, double first, double count) const {
    val notes = Array();
    const auto& entries = rows_.at(static_cast<std::size_t>(list));
    for (auto row = static_cast<std::size_t>(first);
         row < entries.size() && row < static_cast<std::size_t>(first + count); ++row) {
      notes.call<void>("push", form::RowNote(facts_.at(static_cast<std::size_t>(list)), row));
    }
    return notes;
  }
  [[nodiscard]] std::string rowTip(int list, double row, bool cut) const {
    const auto l = static_cast<std::size_t>(list);
    const auto r = static_cast<std::size_t>(row);
    if (r >= rows_.at(l).size()) return {};
    return form::RowTip(facts_[l], r, rows_[l][r], cut);
  }
  // Copying rows of `list`: `ranges` holds first and last row, pair by pair.
  [[nodiscard]] val copyRows(int list, val ranges) const {
    const auto l = static_cast<std::size_t>(list);
    const auto flat = emscripten::vecFromJSArray<double>(ranges);
    std::vector<form::RowRange> wanted;
    for (std::size_t i = 0; i + 1 < flat.size(); i += 2) {
      wanted.push_back({static_cast<std::size_t>(flat[i]), static_cast<std::size_t>(flat[i + 1])});
    }
    return clip(form::CopiedRows(rows_.at(l), facts_.at(l), std::move(wanted)));
  }

  // The plot at `width` x `height` pixels as SVG, and what it says in words;
  // empty before a COMPUTE.
  [[nodiscard]] std::string plotSvg(double width, double height) const {
    const auto samples = calculator_.plot();
    if (!samples) return {};
    return plot::Svg(plot::Draw(*samples, width, height));
  }
  [[nodiscard]] std::string plotDescription() const {
    const auto samples = calculator_.plot();
    return samples ? plot::Description(*samples) : std::string();
  }

 private:
  static val clip(const form::Clip& clip) {
    val c = val::object();
    c.set("text", clip.text);
    c.set("html", clip.html);
    return c;
  }

  val shown(form::Presentation p) {
    val out = val::object();
    out.set("controls", ControlsOf(p.controls));
    out.set("announcement", p.announcement);
    out.set("hasResults", calculator_.hasResults());
    if (!p.keepRows) {
      rows_ = std::move(p.rows);
      facts_ = std::move(p.facts);
      val lists = Array();
      for (const EntryList& rows : rows_) {
        static_assert(sizeof(std::size_t) == sizeof(std::uint32_t));
        val list = val::object();
        list.set("count", static_cast<double>(rows.size()));
        list.set("chars", Copied(reinterpret_cast<const std::uint8_t*>(rows.chars().data()),
                                 rows.chars().size()));
        list.set("ends", Copied(reinterpret_cast<const std::uint32_t*>(rows.ends().data()),
                                rows.ends().size()));
        lists.call<void>("push", list);
      }
      out.set("lists", lists);
    }
    return out;
  }

  form::Calculator calculator_{kOutOfMemoryNote};
  std::array<EntryList, 3> rows_;
  std::array<form::RowFacts, 3> facts_;
};

}  // namespace mwu::web

EMSCRIPTEN_BINDINGS(mwu_calc) {
  using namespace emscripten;
  using mwu::web::SampleBox;
  using mwu::web::WebCalculator;
  function("form", &mwu::web::Form);
  function("toolTip", &mwu::web::ToolTip);
  function("plotPlace", &mwu::web::PlotPlace);
  function("opening", &mwu::web::Opening);
  function("elideRow", &mwu::web::ElideRow);
  function("resultBoxMenu", &mwu::web::ResultBoxMenu);
  function("listMenu", &mwu::web::ListMenu);
  function("commands", &mwu::web::Commands);
  function("computingText", &mwu::web::Computing);
  function("cancelledText", &mwu::web::Cancelled);
  class_<SampleBox>("SampleBox")
      .constructor<val>()
      .function("run", &SampleBox::run)
      .function("typeKey", &SampleBox::typeKey)
      .function("type", &SampleBox::type)
      .function("paste", &SampleBox::paste)
      .function("replace", &SampleBox::replace)
      .function("select", &SampleBox::select)
      .function("setFont", &SampleBox::setFont)
      .function("cursor", &SampleBox::cursor)
      .function("anchor", &SampleBox::anchor)
      .function("size", &SampleBox::size)
      .function("lineCount", &SampleBox::lineCount)
      .function("valueCount", &SampleBox::valueCount)
      .function("lineOf", &SampleBox::lineOf)
      .function("lineStart", &SampleBox::lineStart)
      .function("lineEnd", &SampleBox::lineEnd)
      .function("slice", &SampleBox::slice)
      .function("selectedText", &SampleBox::selectedText)
      .function("widestLine", &SampleBox::widestLine)
      .function("menu", &SampleBox::menu)
      .function("utf8", &SampleBox::utf8);
  class_<WebCalculator>("Calculator")
      .constructor<>()
      .function("compute", &WebCalculator::compute)
      .function("release", &WebCalculator::release)
      .function("computeFailed", &WebCalculator::computeFailed)
      .function("editFailed", &WebCalculator::editFailed)
      .function("results", &WebCalculator::results)
      .function("rowNotes", &WebCalculator::rowNotes)
      .function("rowTip", &WebCalculator::rowTip)
      .function("copyRows", &WebCalculator::copyRows)
      .function("plotSvg", &WebCalculator::plotSvg)
      .function("plotDescription", &WebCalculator::plotDescription);
}
