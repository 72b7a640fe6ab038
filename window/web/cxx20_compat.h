#ifndef MWU_WINDOW_WEB_CXX20_COMPAT_H
#define MWU_WINDOW_WEB_CXX20_COMPAT_H

// The pieces of C++20 that the C++ library of the WebAssembly build (libc++
// 13) lacks: std::bit_cast, and std::to_chars and std::from_chars for
// double. Included ahead of every source of that build alone; another
// library, which has them, never sees this file.

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

namespace std {  // NOLINT(cert-dcl58-cpp): filling in what the library leaves out

template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

namespace mwu_compat {

// printf's conversion of `value` with `precision` digits after the point, in
// scientific ('e') or fixed ('f') form.
inline to_chars_result Printed(char* first, char* last, double value, char form, int precision) {
  char format[] = {'%', '.', '*', form, '\0'};
  char text[400];  // the widest fixed double (1e308 with its digits) fits
  const int length = std::snprintf(text, sizeof text, format, precision, value);
  if (length < 0 || length >= static_cast<int>(sizeof text) || length > last - first) {
    return {last, errc::value_too_large};
  }
  std::memcpy(first, text, static_cast<size_t>(length));
  return {first + length, errc{}};
}

}  // namespace mwu_compat

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
  return mwu_compat::Printed(first, last, value, format == chars_format::fixed ? 'f' : 'e',
                             precision);
}

// The shortest text that reads back as `value`: the fewest significant
// digits, each correctly rounded, that strtod turns into the same double.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
  char text[40];
  int digits = 0;
  for (; digits < 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  if (format == chars_format::fixed) {
    // As many decimals as the shortest scientific form's last digit needs.
    const char* e = std::strchr(text, 'e');
    const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
    const int decimals = digits - exponent > 0 ? digits - exponent : 0;
    return mwu_compat::Printed(first, last, value, 'f', decimals);
  }
  return mwu_compat::Printed(first, last, value, 'e', digits);
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  // strtod takes what from_chars does not: blanks and a plus sign first, and
  // hexadecimal after "0x" (of which from_chars reads the 0 alone).
  if (first == last || *first == ' ' || *first == '\t' || *first == '+' || *first == '\n') {
    return {first, errc::invalid_argument};
  }
  char text[512];
  size_t length = static_cast<size_t>(last - first);
  if (length >= sizeof text) length = sizeof text - 1;
  std::memcpy(text, first, length);
  text[length] = '\0';
  const size_t sign = text[0] == '-' ? 1 : 0;
  if (text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X')) text[sign + 1] = '\0';
  char* end = nullptr;
  errno = 0;
  const double read = std::strtod(text, &end);
  if (end == text) return {first, errc::invalid_argument};
  // Beyond the range of double, either way: out of range, the value left
  // as it was (a subnormal result is in range, though strtod says ERANGE).
  if (errno == ERANGE && (read == 0 || read == HUGE_VAL || read == -HUGE_VAL)) {
    return {first + (end - text), errc::result_out_of_range};
  }
  value = read;
  return {first + (end - text), errc{}};
}

}  // namespace std

#endif
#endif  // MWU_WINDOW_WEB_CXX20_COMPAT_H
