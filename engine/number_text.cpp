#include "engine/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace mwu {
namespace {

// Powers of ten that are exact doubles.
constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Exponents beyond any double's range only need their sign and size class.
constexpr long long kExponentCap = 1'000'000'000;
// Significant digits the scan keeps as an integer: 19 always fit 64 bits.
constexpr int kKeptDigits = 19;

// One pass over a text by the grammar ReadNumber documents: where the number
// stands and what its digits are. ReadNumber and CheckReading both start
// here, so that they cannot disagree on what was read.
struct Scan {
  std::size_t start = 0;        // the first byte that is not ignored
  std::size_t mantissaEnd = 0;  // past the mantissa's last digit (or its trailing point)
  std::size_t end = 0;          // past the number's last byte
  bool negative = false;
  int digits = 0;          // mantissa digits; none means no number
  int significant = 0;     // mantissa digits from the first non-zero one
  std::uint64_t kept = 0;  // the first kKeptDigits significant digits
  int scale = 0;           // the power of ten of the last digit in `kept`
  bool exponentNegative = false;
  long long exponent = 0;  // an exponent's digits (capped), 0 without one
  bool hasExponent = false;
};

Scan ScanNumber(std::string_view text) {
  Scan scan;
  const char* const first = text.data();
  const char* const last = first + text.size();
  const char* p = first;
  auto skip = [&] {
    while (p < last && IsIgnored(*p)) ++p;
  };
  // Digits, each followed by what the grammar skips; `scan.end` goes past
  // the last.
  auto takeDigits = [&](bool fraction) {
    for (; p < last && IsDigit(*p); skip()) {
      const auto digit = static_cast<std::uint64_t>(*p - '0');
      if (scan.significant > 0 || digit != 0) {
        if (scan.significant < kKeptDigits) {
          scan.kept = scan.kept * 10 + digit;
          if (fraction) --scan.scale;
        } else if (!fraction) {
          ++scan.scale;
        }
        ++scan.significant;
      } else if (fraction) {
        --scan.scale;  // a zero between the point and the first significant digit
      }
      ++scan.digits;
      scan.end = static_cast<std::size_t>(++p - first);
    }
  };

  skip();
  scan.start = static_cast<std::size_t>(p - first);
  if (p < last && (*p == '+' || *p == '-')) {
    scan.negative = *p++ == '-';
    skip();
  }
  takeDigits(false);
  if (p < last && *p == '.') {
    const char* const point = p;
    ++p;
    skip();
    if (p < last && IsDigit(*p)) {
      takeDigits(true);
    } else if (scan.digits > 0 && static_cast<std::size_t>(point - first) == scan.end &&
               p == last) {
      scan.end = static_cast<std::size_t>(point + 1 - first);  // "5.": the point ends the text
    } else {
      p = point;
    }
  }
  scan.mantissaEnd = scan.end;
  if (scan.digits == 0) {
    scan.end = scan.mantissaEnd = scan.start;
    return scan;
  }
  if (p < last && IsExponentLetter(*p)) {
    const char* const letter = p;
    ++p;
    skip();
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) {
      negative = *p++ == '-';
      skip();
    }
    if (p < last && IsDigit(*p)) {
      scan.hasExponent = true;
      scan.exponentNegative = negative;
      for (; p < last && IsDigit(*p); skip()) {
        if (scan.exponent < kExponentCap) scan.exponent = scan.exponent * 10 + (*p - '0');
        scan.end = static_cast<std::size_t>(++p - first);
      }
    } else {
      p = letter;
    }
  }
  return scan;
}

// The value of a scanned number, correctly rounded.
double ValueOf(const Scan& scan, std::string_view text) {
  if (scan.digits == 0) return 0.0;
  const double zero = scan.negative ? -0.0 : 0.0;
  if (scan.significant == 0) return zero;
  const long long power = scan.scale + (scan.exponentNegative ? -scan.exponent : scan.exponent);
  // Clinger's fast path, the common case: at most 15 significant digits and
  // a power of ten up to 1E22 are both exact doubles, so one multiplication
  // or division rounds correctly.
  constexpr int kExactDigits = 15;
  constexpr long long kExactPower = 22;
  if (scan.significant <= kExactDigits && power >= -kExactPower && power <= kExactPower) {
    const auto digits = static_cast<double>(scan.kept);
    const double magnitude = power >= 0 ? digits * kPowers[power] : digits / kPowers[-power];
    return scan.negative ? -magnitude : magnitude;
  }
  // Otherwise the number rebuilt without the ignored bytes, in the form
  // from_chars takes: the mantissa's digits and point, "e" and the exponent.
  std::string rebuilt = "0";  // a lead zero makes ".5" a whole mantissa
  rebuilt.reserve(scan.mantissaEnd - scan.start + 16);
  for (std::size_t i = scan.start; i < scan.mantissaEnd; ++i) {
    if (IsDigit(text[i]) || text[i] == '.') rebuilt.push_back(text[i]);
  }
  if (rebuilt.back() == '.') rebuilt.pop_back();
  if (scan.hasExponent) {
    rebuilt += scan.exponentNegative ? "e-" : "e";
    rebuilt += std::to_string(scan.exponent);
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(rebuilt.data(), rebuilt.data() + rebuilt.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Beyond the double range one way or the other: the power of ten of the
    // first significant digit says which.
    const long long magnitude = power + std::min(scan.significant, kKeptDigits) - 1;
    return magnitude > 0 ? (scan.negative ? -HUGE_VAL : HUGE_VAL) : zero;
  }
  return scan.negative ? -value : value;
}

}  // namespace

double ReadNumber(std::string_view text) { return ValueOf(ScanNumber(text), text); }

Reading CheckReading(std::string_view text) {
  using Kind = Reading::Kind;
  const Scan scan = ScanNumber(text);
  Reading reading;
  reading.value = ValueOf(scan, text);
  if (scan.start == text.size()) {
    reading.kind = Kind::Empty;
    return reading;
  }
  if (scan.digits == 0) {
    reading.kind = Kind::NoNumber;
    return reading;
  }
  std::string_view rest = text.substr(scan.end);
  while (!rest.empty() && IsIgnored(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && IsIgnored(rest.back())) rest.remove_suffix(1);
  if (!rest.empty()) {
    reading.kind = Kind::TextAfter;
    reading.unread = rest;
    return reading;
  }
  for (std::size_t k = scan.start; k < scan.end; ++k) {
    if (text[k] == ' ' || text[k] == '\n') ++reading.blanksInside;
    if (text[k] == '\t') ++reading.tabsInside;
  }
  if (reading.blanksInside + reading.tabsInside > 0) {
    reading.kind = Kind::BlanksInside;
  } else if (std::isinf(reading.value)) {
    reading.kind = Kind::TooLarge;
  } else if (reading.value == 0.0 && scan.significant > 0) {
    reading.kind = Kind::TooSmall;
  }
  return reading;
}

std::string FormatNumber(double value) {
  std::string out(1, std::signbit(value) && value != 0.0 ? '-' : ' ');
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return out + "Inf";
  if (value == 0.0) return out + "0";

  // Whole and half numbers below 1E14 (every count, rank, rank sum and U
  // value) have at most 15 digits and are written directly.
  const double magnitude = std::fabs(value);
  if (magnitude < 1e14) {
    const double whole = std::floor(magnitude);
    const double fraction = magnitude - whole;  // exact
    if (fraction == 0.0 || fraction == 0.5) {
      if (whole != 0.0) out += std::to_string(static_cast<long long>(whole));
      if (fraction == 0.5) out += ".5";
      return out;
    }
  }

  // d.dddddddddddddde±x: 15 significant digits, correctly rounded.
  char buffer[40];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
  (void)error;  // 40 bytes always hold 15 digits and a three-digit exponent
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  std::size_t ePos = sci.find('e');
  int exponent = 0;
  std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                  exponent);
  std::string digits;
  digits.push_back(sci[0]);
  digits.append(sci.substr(2, ePos - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  if (exponent >= 15 || exponent < -4) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    int magnitude = std::abs(exponent);
    if (magnitude < 10) out.push_back('0');
    out += std::to_string(magnitude);
    return out;
  }
  if (exponent < 0) {
    out.push_back('.');
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  auto intDigits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= intDigits) {
    out += digits;
    out.append(intDigits - digits.size(), '0');
  } else {
    out.append(digits, 0, intDigits);
    out.push_back('.');
    out.append(digits, intDigits);
  }
  return out;
}

}  // namespace mwu
