// ComputeTest on two sample texts, next to a floor measured in the same run:
// reading the same numbers with std::from_chars and sorting them with
// std::sort. Prints one table: time per call and the ratio to the floor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/u_test.h"

namespace {

struct Shape {
  const char* name;
  int (*value)(std::mt19937& rng, int i);
};

const Shape kShapes[] = {
    {"random 0-999", [](std::mt19937& rng, int) { return static_cast<int>(rng() % 1000); }},
    {"all equal", [](std::mt19937&, int) { return 7; }},
    {"descending", [](std::mt19937&, int i) { return 2'000'000 - i; }},
    {"sawtooth", [](std::mt19937&, int i) { return 999 - i % 1000; }},
    {"repeat between runs", [](std::mt19937&, int i) { return i % 100 == 0 ? 5000 : i % 100; }},
};
constexpr int kSizes[] = {1'000, 32'767, 1'000'000};

// Sample A gets the even-numbered values, B the odd ones: split evenly.
std::pair<std::string, std::string> Samples(const Shape& shape, int n) {
  std::mt19937 rng(12345);
  std::pair<std::string, std::string> texts;
  for (int i = 0; i < n; ++i) {
    (i % 2 == 0 ? texts.first : texts.second) += std::to_string(shape.value(rng, i)) + "\r\n";
  }
  return texts;
}

void ReadLines(std::string_view text, std::vector<double>& out) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    double value = 0;
    std::from_chars(text.data() + start, text.data() + end, value);
    out.push_back(value);
    start = end + 2;
  }
}

void Compute(benchmark::State& state, const Shape* shape, int n) {
  const auto [a, b] = Samples(*shape, n);
  for (auto _ : state) benchmark::DoNotOptimize(mwu::ComputeTest(a, b));
}

void Floor(benchmark::State& state, const Shape* shape, int n) {
  const auto [a, b] = Samples(*shape, n);
  for (auto _ : state) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(n));
    ReadLines(a, values);
    ReadLines(b, values);
    std::sort(values.begin(), values.end());
    benchmark::DoNotOptimize(values.data());
  }
}

// Keeps each run's time instead of printing Google Benchmark's own table.
class TableReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      seconds_[run.benchmark_name()] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }
  void Print() const {
    std::printf("%-20s %10s %14s %14s %8s\n", "shape", "N", "ComputeTest", "floor", "ratio");
    for (const Shape& shape : kShapes) {
      for (int n : kSizes) {
        const auto compute = seconds_.find(Name("ComputeTest", shape, n));
        const auto floor = seconds_.find(Name("Floor", shape, n));
        if (compute == seconds_.end()) continue;
        if (floor == seconds_.end()) {
          std::printf("%-20s %10d %11.3f ms %14s %8s\n", shape.name, n, compute->second * 1e3, "-",
                      "-");
          continue;
        }
        std::printf("%-20s %10d %11.3f ms %11.3f ms %7.2fx\n", shape.name, n, compute->second * 1e3,
                    floor->second * 1e3, compute->second / floor->second);
      }
    }
  }
  static std::string Name(const char* what, const Shape& shape, int n) {
    return std::string(what) + "/" + shape.name + "/" + std::to_string(n);
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Shape& shape : kShapes) {
    for (int n : kSizes) {
      benchmark::RegisterBenchmark(TableReporter::Name("ComputeTest", shape, n).c_str(), Compute,
                                   &shape, n)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(TableReporter::Name("Floor", shape, n).c_str(), Floor, &shape, n)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Print();
  benchmark::Shutdown();
  return 0;
}
