// The native time of COMPUTE on two texts, for the page's bench to set its
// own time beside: `compute_time A-FILE B-FILE` prints the fastest of five
// runs of the calculator's COMPUTE, in milliseconds, on the texts as the
// sample boxes hold them (UTF-16).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "window/calculator.h"

namespace {

std::u16string Read(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return {bytes.begin(), bytes.end()};  // the bench's texts are ASCII
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: compute_time A-FILE B-FILE\n", stderr);
    return 2;
  }
  const std::u16string a = Read(argv[1]);
  const std::u16string b = Read(argv[2]);
  const auto values = static_cast<long long>(std::count(a.begin(), a.end(), u'\n') +
                                             std::count(b.begin(), b.end(), u'\n') + 2);
  double fastest = 1e300;
  for (int run = 0; run < 5; ++run) {
    mwu::form::Calculator calculator;
    const auto start = std::chrono::steady_clock::now();
    const auto shown = calculator.compute(a, b, values);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    fastest = std::min(fastest, took.count());
  }
  std::printf("%.1f\n", fastest);
  return 0;
}
