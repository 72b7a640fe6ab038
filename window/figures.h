#ifndef MWU_WINDOW_FIGURES_H
#define MWU_WINDOW_FIGURES_H

// How the program writes the figures it adds to the window's own: in
// tooltips, descriptions, the report and the plot, so that the same figure
// reads the same everywhere.

#include <string>

namespace mwu::form {

// How every derived figure reads (tooltips, descriptions, the report), so
// that the same figure reads the same everywhere: a value as FormatNumber
// writes it, without its sign blank and with a zero before a leading point
// (at most 15 significant digits, trailing zeros dropped: -4.45, 0.25,
// -0.1, 5000000, 1E+15); an undefined one (NaN) as "-".
std::string Figure(double value);
// A P value to four significant digits (0.01189, 0.1000), "< 0.0001" and
// "> 0.9999" at the ends, "1.000" for exactly 1.
std::string PFigure(double p);
// A correlation or a probability to three decimals: -0.250, 0.000.
std::string ThreeDecimals(double value);

// `n` with a comma between groups of three digits: 20,000,000.
std::string WithThousands(long long n);

}  // namespace mwu::form

#endif  // MWU_WINDOW_FIGURES_H
