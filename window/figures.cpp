/*
 * Turns numbers into the text that the window's tooltips, notes and report show: general figures
 * through FormatNumber, P values, three-decimal fractions and grouped counts.
 */
#include "window/figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/number_text.h"

namespace mwu::form {

namespace {

// `p` to four significant digits, in plain decimals: 0.01189, 0.1111; the
// number of decimals taken after rounding, so that 0.099999 is 0.1000.
std::string FourDigits(double p) {
  char text[32];
  // The first pass only finds the decimal exponent: 0.5 gives "5.000e-01", so -1. The fixed pass
  // then takes 3 - (-1) = 4 decimals, giving "0.5000". from_chars rejects a leading '+', so the
  // parse skips it.
  auto end = std::to_chars(text, text + sizeof(text), p, std::chars_format::scientific, 3);
  const std::string_view scientific(text, static_cast<std::size_t>(end.ptr - text));
  int exponent = 0;
  const std::size_t e = scientific.find('e');
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                  scientific.data() + scientific.size(), exponent);
  end = std::to_chars(text, text + sizeof(text), p, std::chars_format::fixed,
                      std::max(0, 3 - exponent));
  return {text, end.ptr};
}

}  // namespace

std::string Figure(double value) {
  if (std::isnan(value)) return "-";
  std::string text = FormatNumber(value);
  if (text.front() == ' ') text.erase(0, 1);
  // A leading zero, as a paper writes it: 0.35, -0.1.
  const std::size_t point = text.front() == '-' ? 1 : 0;
  if (text[point] == '.') text.insert(point, 1, '0');
  return text;
}

std::string PFigure(double p) {
  // The order matters: anything at or above 1 reads "1.000" before the > 0.9999 band is tried.
  if (p < 0.0001) return "< 0.0001";
  if (p >= 1) return "1.000";
  if (p > 0.9999) return "> 0.9999";
  return FourDigits(p);
}

std::string ThreeDecimals(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 3);
  std::string shown(text, end.ptr);
  // A small negative such as -0.0004 rounds to "-0.000", and its sign is dropped.
  return shown == "-0.000" ? "0.000" : shown;
}

std::string WithThousands(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  // Commas go in from the right, so earlier positions stay valid: 1234567 gets one at 4, then one
  // at 1, giving 1,234,567.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  }
  return (n < 0 ? "-" : "") + digits;
}

}  // namespace mwu::form
