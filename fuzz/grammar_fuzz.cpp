// The number grammar is one: on any bytes, the value CheckReading says was
// read is ReadNumber's, to the bit; and a text it calls read as typed is all
// number, to an independent parser: std::from_chars reads the whole of it,
// without the blanks and tabs at its ends, to the same value (with the
// spellings from_chars does not take put its way: no leading '+', and 'e'
// for the exponent letters 'E', 'd' and 'D').

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/u_test.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const mwu::Reading reading = mwu::CheckReading(text);
  const double read = mwu::ReadNumber(text);
  FUZZ_CHECK(!std::isnan(read));
  FUZZ_CHECK(std::bit_cast<std::uint64_t>(reading.value) == std::bit_cast<std::uint64_t>(read));
  if (reading.kind != mwu::Reading::Kind::AsTyped) return 0;

  std::string plain(text);
  plain.erase(0, plain.find_first_not_of(" \t\n"));
  plain.erase(plain.find_last_not_of(" \t\n") + 1);
  FUZZ_CHECK(!plain.empty());
  if (plain.front() == '+') plain.erase(0, 1);
  for (char& c : plain) {
    if (c == 'd' || c == 'D' || c == 'E') c = 'e';
  }
  double parsed = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
  FUZZ_CHECK(end == plain.data() + plain.size());
  FUZZ_CHECK(error == std::errc{});
  FUZZ_CHECK(parsed == read);
  return 0;
}
