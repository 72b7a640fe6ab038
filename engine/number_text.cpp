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

// Walks a text byte by byte with the ignored bytes skipped.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) { Skip(); }

  [[nodiscard]] bool AtEnd() const { return pos_ >= text_.size(); }
  [[nodiscard]] char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void Advance() {
    ++pos_;
    Skip();
  }
  [[nodiscard]] bool PeekDigit() const { return !AtEnd() && IsDigit(text_[pos_]); }
  [[nodiscard]] std::size_t Position() const { return pos_; }
  void Rewind(std::size_t pos) { pos_ = pos; }

 private:
  void Skip() {
    while (pos_ < text_.size() && IsIgnored(text_[pos_])) ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Appends the digits at the scanner's position to `out`; returns how many.
std::size_t TakeDigits(Scanner& scan, std::string& out) {
  std::size_t count = 0;
  while (scan.PeekDigit()) {
    out.push_back(scan.Peek());
    scan.Advance();
    ++count;
  }
  return count;
}

// The value of a digit string that from_chars found out of range: decides
// between overflow and underflow from the decimal exponent of its first
// significant digit.
double OutOfRangeValue(std::string_view mantissa_int, std::string_view mantissa_frac,
                       std::string_view exponent, bool negative) {
  // Position of the first non-zero mantissa digit, as a power of ten.
  long long magnitude = 0;
  if (auto nz = mantissa_int.find_first_not_of('0'); nz != std::string_view::npos) {
    magnitude = static_cast<long long>(mantissa_int.size() - nz) - 1;
  } else if (auto fz = mantissa_frac.find_first_not_of('0'); fz != std::string_view::npos) {
    magnitude = -static_cast<long long>(fz) - 1;
  }
  // Exponents beyond any double's range only need their sign and size class.
  constexpr long long kCap = 1'000'000'000;
  bool exp_negative = !exponent.empty() && exponent.front() == '-';
  long long exp_value = 0;
  for (char c : exponent) {
    if (IsDigit(c) && exp_value < kCap) exp_value = exp_value * 10 + (c - '0');
  }
  long long total = magnitude + (exp_negative ? -exp_value : exp_value);
  double result = total > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -result : result;
}

// Clinger's fast path: a mantissa of at most 15 digits and a power of ten up
// to 1E22 are both exact doubles, so one multiplication or division rounds
// correctly. `mantissa` is digits with at most one point; `exponent` is
// the exponent's optional sign and digits. Returns false where it does not
// apply.
bool FastValue(std::string_view mantissa, std::string_view exponent, double& value) {
  constexpr int kMaxPower = 22;
  constexpr int kMaxDigits = 15;
  std::uint64_t m = 0;
  int significant = 0;
  int scale = 0;  // the power of ten the digits are multiplied by
  bool after_point = false;
  for (char c : mantissa) {
    if (c == '.') {
      after_point = true;
      continue;
    }
    if (m != 0 || c != '0') {
      if (++significant > kMaxDigits) return false;
      m = m * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (after_point) --scale;
  }
  if (exponent.size() > 4) return false;
  int exp = 0;
  for (char c : exponent) {
    if (IsDigit(c)) exp = exp * 10 + (c - '0');
  }
  scale += !exponent.empty() && exponent.front() == '-' ? -exp : exp;
  if (m == 0) {
    value = 0.0;
    return true;
  }
  if (scale < -kMaxPower || scale > kMaxPower) return false;
  const auto digits = static_cast<double>(m);
  value = scale >= 0 ? digits * kPowers[scale] : digits / kPowers[-scale];
  return true;
}

// The common case read directly: [+-] digits [. digits] of at most 15
// significant digits, followed by nothing or by a byte that cannot continue
// the number ("123 : A", " 16384.5"). Returns false, having read nothing,
// for anything else.
bool ReadPlainNumber(std::string_view text, double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && IsIgnored(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint64_t m = 0;
  int digits = 0;
  int scale = 0;
  for (; p < end && IsDigit(*p); ++p, ++digits) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
  if (p + 1 < end && *p == '.' && IsDigit(p[1])) {
    for (++p; p < end && IsDigit(*p); ++p, ++digits, --scale) {
      m = m * 10 + static_cast<std::uint64_t>(*p - '0');
    }
  }
  if (digits == 0 || digits > 15) return false;
  while (p < end && IsIgnored(*p)) ++p;
  if (p < end) {
    const char c = *p;
    if (IsDigit(c) || c == '.' || IsExponentLetter(c)) return false;
  }
  const double magnitude = static_cast<double>(m) / kPowers[-scale];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

double ReadNumber(std::string_view text) {
  if (double value = 0; ReadPlainNumber(text, value)) return value;
  Scanner scan(text);
  bool negative = false;
  if (scan.Peek() == '+' || scan.Peek() == '-') {
    negative = scan.Peek() == '-';
    scan.Advance();
  }
  // The number is rebuilt without the ignored bytes, with "e" for any
  // exponent letter, in the form from_chars accepts.
  std::string digits = "0";  // a lead zero makes ".5" a complete mantissa
  std::size_t int_count = TakeDigits(scan, digits);
  std::size_t frac_count = 0;
  if (scan.Peek() == '.') {
    std::size_t before_point = scan.Position();
    scan.Advance();
    if (scan.PeekDigit()) {
      digits.push_back('.');
      frac_count = TakeDigits(scan, digits);
    } else {
      scan.Rewind(before_point);
    }
  }
  if (int_count + frac_count == 0) return 0.0;
  std::size_t mantissa_size = digits.size();

  if (IsExponentLetter(scan.Peek())) {
    scan.Advance();
    std::string exponent = "e";
    if (scan.Peek() == '+' || scan.Peek() == '-') {
      exponent.push_back(scan.Peek());
      scan.Advance();
    }
    if (TakeDigits(scan, exponent) > 0) digits += exponent;
  }

  double value = 0.0;
  if (FastValue(std::string_view(digits).substr(0, mantissa_size),
                std::string_view(digits).substr(std::min(mantissa_size + 1, digits.size())),
                value)) {
    return negative ? -value : value;
  }
  const char* first = digits.data();
  const char* last = first + digits.size();
  auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range) {
    std::string_view all(digits);
    std::string_view mantissa = all.substr(0, mantissa_size);
    std::size_t point = mantissa.find('.');
    std::string_view int_part =
        mantissa.substr(1, point == std::string_view::npos ? point : point - 1);
    std::string_view frac_part =
        point == std::string_view::npos ? std::string_view{} : mantissa.substr(point + 1);
    std::string_view exponent = all.substr(mantissa_size);
    if (!exponent.empty()) exponent.remove_prefix(1);  // the "e"
    return OutOfRangeValue(int_part, frac_part, exponent, negative);
  }
  return negative ? -value : value;
}

Reading CheckReading(std::string_view text) {
  using Kind = Reading::Kind;
  const std::size_t n = text.size();
  std::size_t i = 0;
  auto skip = [&] {
    while (i < n && IsIgnored(text[i])) ++i;
  };
  auto digit = [&] { return i < n && IsDigit(text[i]); };
  // Digits, each followed by what ReadNumber skips; `end` goes past the last.
  std::size_t end = 0;
  auto digits = [&] {
    std::size_t count = 0;
    for (; digit(); ++count) {
      end = ++i;
      skip();
    }
    return count;
  };

  skip();
  if (i == n) return {Kind::Empty, {}, 0, 0};
  const std::size_t start = i;
  if (text[i] == '+' || text[i] == '-') {
    ++i;
    skip();
  }
  std::size_t count = digits();
  if (i < n && text[i] == '.') {
    const std::size_t point = i;
    ++i;
    skip();
    if (digit()) {
      count += digits();
    } else {
      i = point;
    }
  }
  if (count == 0) return {Kind::NoNumber, {}, 0, 0};
  const std::size_t mantissaEnd = end;
  bool exponent = false;
  if (i < n && IsExponentLetter(text[i])) {
    ++i;
    skip();
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      ++i;
      skip();
    }
    exponent = digits() > 0;
  }

  Reading reading;
  std::string_view rest = text.substr(end);
  while (!rest.empty() && IsIgnored(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && IsIgnored(rest.back())) rest.remove_suffix(1);
  if (!rest.empty()) {
    reading.kind = Kind::TextAfter;
    reading.unread = rest;
    return reading;
  }
  for (std::size_t k = start; k < end; ++k) {
    if (text[k] == ' ' || text[k] == '\n') ++reading.blanksInside;
    if (text[k] == '\t') ++reading.tabsInside;
  }
  if (reading.blanksInside + reading.tabsInside > 0) {
    reading.kind = Kind::BlanksInside;
    return reading;
  }
  // Only an exponent or hundreds of digits can leave the double range.
  if (exponent || count > 300) {
    const double value = ReadNumber(text);
    const std::string_view mantissa = text.substr(start, mantissaEnd - start);
    if (std::isinf(value)) {
      reading.kind = Kind::TooLarge;
    } else if (value == 0.0 && mantissa.find_first_of("123456789") != std::string_view::npos) {
      reading.kind = Kind::TooSmall;
    }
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
  std::size_t e_pos = sci.find('e');
  int exponent = 0;
  std::from_chars(sci.data() + e_pos + (sci[e_pos + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                  exponent);
  std::string digits;
  digits.push_back(sci[0]);
  digits.append(sci.substr(2, e_pos - 2));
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
  auto int_digits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= int_digits) {
    out += digits;
    out.append(int_digits - digits.size(), '0');
  } else {
    out.append(digits, 0, int_digits);
    out.push_back('.');
    out.append(digits, int_digits);
  }
  return out;
}

}  // namespace mwu
