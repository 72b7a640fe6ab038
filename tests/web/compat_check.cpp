// The WebAssembly build's stand-ins for std::to_chars and std::from_chars on
// double give what the native library gives. Run by node in `make test-web`;
// each expected text is what g++ 12's library writes for the same call.

#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>

namespace {

// Expect counts each failed check here, and main returns 1 if the count is above zero.
int failures = 0;

void Expect(bool ok, const std::string& what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
  }
}

// Scientific format without a precision asks for the shortest digits that read back as x. The 64
// characters hold the longest case here, 1.7976931348623157e+308, which takes 23.
std::string Shortest(double x) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific);
  return {text, r.ptr};
}

std::string WithPrecision(double x, std::chars_format format, int precision) {
  char text[400];
  const auto r = std::to_chars(text, text + sizeof text, x, format, precision);
  return {text, r.ptr};
}

}  // namespace

int main() {
  struct {
    double x;
    const char* text;
  } const shortest[] = {
      {0.1, "1e-01"},
      {1.0 / 3, "3.333333333333333e-01"},
      {1e-7, "1e-07"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {123456.789, "1.23456789e+05"},
      {0.0, "0e+00"},
      {-2.5, "-2.5e+00"},
      {1e23, "1e+23"},
      {0.000234, "2.34e-04"},
      {8.5000168, "8.5000168e+00"},
  };
  // The message gives the text produced first, then the expected one.
  for (const auto& c : shortest) {
    Expect(Shortest(c.x) == c.text, "shortest " + Shortest(c.x) + " for " + c.text);
  }

  struct {
    double x;
    std::chars_format format;
    int precision;
    const char* text;
  } const fixed[] = {
      {0.125, std::chars_format::fixed, 2, "0.12"},
      {0.375, std::chars_format::fixed, 2, "0.38"},
      {2.675, std::chars_format::fixed, 2, "2.67"},
      {123.456, std::chars_format::fixed, 0, "123"},
      {-0.0049, std::chars_format::fixed, 2, "-0.00"},
      {1e-5, std::chars_format::fixed, 3, "0.000"},
      {0.125, std::chars_format::scientific, 0, "1e-01"},
      {2.675, std::chars_format::scientific, 3, "2.675e+00"},
      {123.456, std::chars_format::scientific, 3, "1.235e+02"},
      {-0.0049, std::chars_format::scientific, 14, "-4.90000000000000e-03"},
  };
  // Precision rounds the stored binary value: 2.675 is held just below itself, so two places give
  // 2.67, while exact halves round to even, 0.125 to 0.12 and 0.375 to 0.38.
  for (const auto& c : fixed) {
    const std::string got = WithPrecision(c.x, c.format, c.precision);
    Expect(got == c.text, "precision " + got + " for " + c.text);
  }

  struct {
    const char* text;
    int read;  // characters taken
    std::errc error;
    double value;  // -99 where the value is left as it was
  } const reads[] = {
      {"1.5", 3, std::errc{}, 1.5},
      {"-0.25e2", 7, std::errc{}, -25},
      {"1e400", 5, std::errc::result_out_of_range, -99},
      {"1e-400", 6, std::errc::result_out_of_range, -99},
      {"5e-324", 6, std::errc{}, 5e-324},
      {"0x10", 1, std::errc{}, 0},
      {" 1", 0, std::errc::invalid_argument, -99},
      {"+1", 0, std::errc::invalid_argument, -99},
      {"", 0, std::errc::invalid_argument, -99},
      {"12abc", 2, std::errc{}, 12},
      {".5", 2, std::errc{}, 0.5},
  };
  for (const auto& c : reads) {
    // Starting at -99 shows whether from_chars wrote the value. It leaves the value alone on an
    // error, so those rows expect -99.
    double value = -99;
    // The copy gives the empty row a valid zero-length range, from data() to data() + size().
    const std::string text = c.text;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // read is how far the parse got: "0x10" stops after the 0, since the general format takes no
    // hex prefix, and "12abc" stops after 12.
    Expect(r.ptr - text.data() == c.read && r.ec == c.error && value == c.value,
           std::string("from_chars \"") + c.text + "\"");
  }
  std::printf("%s\n", failures == 0 ? "compat_check: all passed" : "compat_check: failures");
  // A nonzero exit status lets the make target that runs this see any failure.
  return failures == 0 ? 0 : 1;
}
