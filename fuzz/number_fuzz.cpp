// ReadNumber on any bytes never fails and never gives NaN; every value the
// program shows (integers, halves, two-decimal deviates of up to 15 digits)
// survives FormatNumber and ReadNumber unchanged; any double can be written.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/u_test.h"
#include "fuzz_check.h"

namespace {

void CheckRoundTrip(double x) {
  const std::string text = mwu::FormatNumber(x);
  FUZZ_CHECK(!text.empty() && (text[0] == ' ' || text[0] == '-'));
  FUZZ_CHECK(mwu::ReadNumber(text) == x);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  constexpr std::int64_t kFifteenNines = 999'999'999'999'999;
  CheckRoundTrip(static_cast<double>(input.ConsumeIntegralInRange(-kFifteenNines, kFifteenNines)));
  CheckRoundTrip(
      static_cast<double>(input.ConsumeIntegralInRange(-kFifteenNines / 10, kFifteenNines / 10)) +
      0.5);
  CheckRoundTrip(static_cast<double>(input.ConsumeIntegralInRange(-kFifteenNines, kFifteenNines)) /
                 100.0);

  const double any = input.ConsumeFloatingPoint<double>();
  const std::string written = mwu::FormatNumber(any);
  if (std::isfinite(any)) {
    const double back = mwu::ReadNumber(written);
    if (std::isinf(back)) {
      // Rounded to 15 digits, the largest doubles exceed the double range.
      FUZZ_CHECK(std::fabs(any) > 1.797693134862315e308);
    } else {
      FUZZ_CHECK(std::fabs(back - any) <=
                 1e-14 * std::fabs(any) + std::numeric_limits<double>::denorm_min());
    }
  }

  const std::string text = input.ConsumeRemainingBytesAsString();
  FUZZ_CHECK(!std::isnan(mwu::ReadNumber(text)));
  return 0;
}
