#ifndef MWU_WINDOW_COLOUR_H
#define MWU_WINDOW_COLOUR_H

// Colours every front-end paints with: the window's own, and the one that
// marks a value not read as typed.

#include <cstdint>

namespace mwu::form {

struct Colour {
  std::uint8_t red, green, blue;
};

// The colour that marks a value not read as typed (a list row's text and a
// bar in its margin, a dot of the plot), readable on `background`: a dark
// orange on a light ground, a light one on a dark ground.
constexpr Colour MisreadColour(Colour background) {
  const int lightness =
      (background.red * 299 + background.green * 587 + background.blue * 114) / 1000;
  return lightness >= 128 ? Colour{176, 58, 0} : Colour{255, 169, 77};
}

}  // namespace mwu::form

#endif  // MWU_WINDOW_COLOUR_H
