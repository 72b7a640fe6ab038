#ifndef MWU_WINDOW_FORM_DESCRIPTION_H
#define MWU_WINDOW_FORM_DESCRIPTION_H

// The calculator's window as data, for every toolkit: its caption, colour and
// size, each of its 26 controls with its place, caption and font, the focus
// order, and what COMPUTE shows in each box. A front-end turns this into its
// toolkit's controls and adds nothing of its own to it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "window/colour.h"

namespace mwu::form {

// Places are in twips, 1/1440 inch: 15 twips are one pixel at 96 dots per
// inch. Rounds down, as the window's places always have.
constexpr int TwipsToPixels(int twips, int dotsPerInch) { return twips * dotsPerInch / 1440; }

struct Place {
  int left, top, width, height;  // twips, within the client area
};

inline constexpr int kClientWidth = 12075;  // twips
inline constexpr int kClientHeight = 8310;  // twips

inline constexpr Colour kBackground{255, 255, 0};  // the window and every label

enum class Kind {
  Label,
  SampleBox,   // multi-line input box with a vertical scroll bar
  ResultBox,   // one-line box for a number
  VerdictBox,  // multi-line box; a vertical scroll bar only while its text does not fit
  List,
  Button,
};

// A font by the faces to try in order (the last is a toolkit's generic
// family), its size in points and its weight. Faces not on the machine are
// skipped: "System" and "MS Sans Serif" are Windows faces; where a toolkit
// needs a face that scales ("System" and "MS Sans Serif" are bitmap fonts on
// Windows), "Microsoft Sans Serif" is MS Sans Serif's scalable twin, and
// Liberation Sans has Arial's metrics, close to both.
struct Font {
  std::array<const char*, 5> faces;
  double points;
  bool bold;
};

// The window's default: the layout was drawn around MS Sans Serif at 8 points.
inline constexpr Font kDefaultFont{
    {"MS Sans Serif", "Liberation Sans", "Arial", "sans-serif"}, 8, false};
inline constexpr Font kSystemFont{{"System", "Liberation Sans", "Arial", "sans-serif"}, 9.75, true};
inline constexpr Font kSansSerif13{
    {"MS Sans Serif", "Liberation Sans", "Arial", "sans-serif"}, 13.5, true};
inline constexpr Font kSansSerif12{
    {"MS Sans Serif", "Liberation Sans", "Arial", "sans-serif"}, 12, true};

struct Control {
  const char* name;
  Kind kind;
  // A label's or button's caption; for a list, its tooltip. UTF-8.
  const char* caption;
  Place place;
  const Font* font;  // the window's default when null
  // What a screen reader calls a box or list (the label that heads it).
  const char* accessibleName;
  bool wrap;  // a label's caption may wrap onto a second line
};

// The two blank-padded captions: their halves stand over the two controls
// beneath.
inline constexpr const char kLabel8[] = "Sample 'A' Ranks                       Sample 'B' Ranks";
inline constexpr const char kLabel9[] = "     U(A)                                          U(B)";
static_assert(sizeof(kLabel8) == 16 + 23 + 16 + 1 && sizeof(kLabel9) == 5 + 4 + 42 + 4 + 1);

// In creation order, which is also the order of painting.
inline constexpr std::array<Control, 26> kControls{{
    {"Label1", Kind::Label, "SAMPLE 'A' RESULTS", {720, 240, 1695, 375}, nullptr, "", true},
    {"Text1", Kind::SampleBox, "", {720, 1080, 1575, 3975}, &kSystemFont, "Sample A values", false},
    {"Label2", Kind::Label, "SAMPLE 'B' RESULTS", {2880, 240, 2055, 375}, nullptr, "", true},
    {"Text2",
     Kind::SampleBox,
     "",
     {2880, 1080, 1575, 3975},
     &kSystemFont,
     "Sample B values",
     false},
    {"Label3",
     Kind::Label,
     "Combined and Sorted 'A' and 'B' results",
     {5160, 240, 1935, 615},
     nullptr,
     "",
     true},
    {"List1",
     Kind::List,
     "Your sorted data",
     {5160, 1200, 1815, 3900},
     &kSystemFont,
     "Combined and Sorted 'A' and 'B' results",
     false},
    {"Command1", Kind::Button, "COMPUTE", {7680, 120, 1335, 615}, nullptr, "", false},
    {"Command2", Kind::Button, "EXIT", {9120, 120, 1335, 615}, nullptr, "", false},
    {"Label8", Kind::Label, kLabel8, {7680, 840, 3855, 255}, nullptr, "", false},
    {"List2", Kind::List, "", {7560, 1200, 1575, 3960}, nullptr, "Sample 'A' Ranks", false},
    {"List3", Kind::List, "", {9840, 1200, 1575, 3960}, nullptr, "Sample 'B' Ranks", false},
    {"Label4", Kind::Label, "Count of 'A'", {720, 5280, 1335, 255}, nullptr, "", true},
    {"Text3", Kind::ResultBox, "", {720, 5640, 1335, 375}, &kSystemFont, "Count of 'A'", false},
    {"Label5", Kind::Label, "Count of 'B'", {2880, 5280, 1095, 255}, nullptr, "", true},
    {"Text4", Kind::ResultBox, "", {2880, 5640, 1335, 405}, &kSystemFont, "Count of 'B'", false},
    {"Label6", Kind::Label, "Rank Sum A", {7560, 5280, 1335, 255}, nullptr, "", true},
    {"Text5", Kind::ResultBox, "", {7560, 5640, 975, 375}, nullptr, "Rank Sum A", false},
    {"Label7", Kind::Label, "Rank Sum B", {9840, 5280, 1335, 255}, nullptr, "", true},
    {"Text6", Kind::ResultBox, "", {9840, 5640, 975, 405}, nullptr, "Rank Sum B", false},
    {"Label9", Kind::Label, kLabel9, {7560, 6240, 3735, 255}, nullptr, "", false},
    {"Text7", Kind::ResultBox, "", {7560, 6480, 975, 375}, nullptr, "U(A)", false},
    {"Text8", Kind::ResultBox, "", {9840, 6480, 975, 375}, nullptr, "U(B)", false},
    {"Label10", Kind::Label, "Mann-Whitney U =", {720, 6240, 2775, 495}, &kSansSerif13, "", true},
    {"Text9", Kind::ResultBox, "", {3720, 6240, 1575, 495}, &kSansSerif13, "Mann-Whitney U", false},
    {"Label11", Kind::Label, "Significance :", {720, 6960, 1935, 375}, &kSansSerif12, "", true},
    {"Text10", Kind::VerdictBox, "", {2880, 6960, 5775, 735}, &kSansSerif12, "Significance", false},
}};

// The order in which Tab visits the controls; the first has the focus when
// the window opens.
inline constexpr std::array<const char*, 15> kFocusOrder{
    "Text1", "List1", "Command1", "Command2", "Text2", "Text3", "Text4", "List2",
    "Text5", "Text6", "List3",    "Text7",    "Text8", "Text9", "Text10"};

inline constexpr std::size_t kControlCount = kControls.size();

// The place of the control called `name` in kControls; kControlCount when
// there is none.
constexpr std::size_t IndexOf(std::string_view name) {
  for (std::size_t i = 0; i < kControlCount; ++i) {
    if (name == kControls[i].name) return i;
  }
  return kControlCount;
}

// The place of the control called `name`, found as the program is
// compiled: a name that is no control's does not compile.
consteval std::size_t Index(std::string_view name) {
  const std::size_t index = IndexOf(name);
  if (index == kControlCount) throw "no control of that name";
  return index;
}

// The window's title: what it is, and who made which version when.
std::string WindowCaption();

}  // namespace mwu::form

#endif  // MWU_WINDOW_FORM_DESCRIPTION_H
