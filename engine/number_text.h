#ifndef MWU_ENGINE_NUMBER_TEXT_H
#define MWU_ENGINE_NUMBER_TEXT_H

#include <string>
#include <string_view>

namespace mwu {

// Reads the number at the start of `text`, locale-independently.
//
// Blanks, tabs and line feeds are skipped wherever they stand, also between
// digits ("3 4" reads as 34). Of the remaining bytes the longest start of the
// form [+-] digits [. digits] [(E|e|D|d) [+-] digits] is read; at least one
// digit must stand in the mantissa, on either side of the point (".5", "5.").
// The first byte that cannot continue the number ends it, so "12.5kg" is 12.5,
// "1,5" is 1 and "7 : A" is 7. Any other byte, also a carriage return, a NUL,
// a no-break space or a Unicode minus, ends the number.
//
// A text with no digit at its start reads as 0; "&" has no special meaning, so
// "&H10" reads as 0. The conversion is correctly rounded. A magnitude too large
// for a double reads as plus or minus infinity, one too small as the correctly
// rounded subnormal value or a zero of the same sign. Never fails, never
// returns NaN.
[[nodiscard]] double ReadNumber(std::string_view text);

// Whether a value text was read as the user typed it. It was when every byte
// of it, apart from blanks and tabs at its start and its end, belongs to the
// number that ReadNumber reads, that number has a digit, and its value is
// what its digits say (neither beyond the double range nor a non-zero value
// read as 0). A point right after the digits that ends the text belongs to
// the number: "5." is 5 as typed. Otherwise `kind` says why, from the first
// of these that holds:
// - Empty: nothing but blanks and tabs; reads as 0.
// - NoNumber: no digit where the number would start ("n/a", "-", "."); 0.
// - TextAfter: the number ends before the text does ("1,5", "12kg", "5.e3",
//   "1e"); `unread` is what follows it, without blanks or tabs at its ends.
// - BlanksInside: blanks or tabs between the number's characters were
//   skipped ("4<TAB>5" reads as 45, "1 000" as 1000); how many of each.
// - TooLarge: reads as infinity. TooSmall: non-zero digits read as 0.
// `value` is what ReadNumber reads from the text: both come from one scan of
// it, by one grammar.
struct Reading {
  enum class Kind { AsTyped, Empty, NoNumber, TextAfter, BlanksInside, TooLarge, TooSmall };
  Kind kind = Kind::AsTyped;
  std::string_view unread;  // TextAfter: points into the checked text
  int blanksInside = 0;
  int tabsInside = 0;
  double value = 0;
};
[[nodiscard]] Reading CheckReading(std::string_view valueText);

// Writes `value` the way every result box and rank suffix shows it.
//
// The first character is the sign position: a blank for zero (also -0) and
// positive values, "-" for negative ones. The magnitude follows, rounded to 15
// significant digits, with trailing zeros after the point dropped, the point
// dropped when nothing follows it, and no digit before the point when the
// magnitude is below 1: 210 -> " 210", 2.5 -> " 2.5", 0.05 -> " .05",
// -1.96 -> "-1.96".
//
// Magnitudes (after rounding) of 1E15 and above or below 1E-4 use an exponent
// form: one digit, the remaining significant digits after a point when there
// are any, "E", the exponent's sign and at least two exponent digits:
// 1E15 -> " 1E+15", -2.5E-7 -> "-2.5E-07". Infinities are written " Inf" and
// "-Inf", NaN " NaN"; ReadNumber reads those as 0.
//
// ReadNumber(FormatNumber(x)) == x for every x of at most 15 significant
// digits, which covers every count, rank, rank sum, U value and rounded
// deviate the program shows. Doubles above 1.79769313486231E+308 are written
// as 1.79769313486232E+308, which lies beyond the double range and reads
// back as infinity.
[[nodiscard]] std::string FormatNumber(double value);

}  // namespace mwu

#endif  // MWU_ENGINE_NUMBER_TEXT_H
