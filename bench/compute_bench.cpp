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

#include "engine/estimates.h"
#include "engine/exact_p.h"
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

// The exact P value at the largest sizes it still counts exactly, for three
// shapes of ranked data: no ties with equal samples, no ties with a sample of
// 10, and every value one of 10 tied groups with equal samples.
struct ExactShape {
  const char* name;
  std::vector<mwu::TieRun> (*runs)(long long n);
  long long (*countA)(long long n);
};

std::vector<mwu::TieRun> Untied(long long n) {
  std::vector<mwu::TieRun> runs;
  for (long long i = 1; i <= n; ++i) runs.push_back({1, 2 * i});
  return runs;
}

std::vector<mwu::TieRun> TenGroups(long long n) {
  std::vector<mwu::TieRun> runs;
  long long before = 0;
  for (long long g = 0; g < 10; ++g) {
    const long long size = n / 10 + (g < n % 10 ? 1 : 0);
    runs.push_back(
        {size, 2 * before + size + 1});  // doubled average of ranks before+1..before+size
    before += size;
  }
  return runs;
}

const ExactShape kExactShapes[] = {
    {"no ties, nA = nB", Untied, [](long long n) { return n / 2; }},
    {"no ties, nA = 10", Untied, [](long long) { return 10LL; }},
    {"10 tied groups, nA = nB", TenGroups, [](long long n) { return n / 2; }},
};

// The largest N (in steps of 2) that ExactTwoSidedP still counts exactly.
long long LargestExact(const ExactShape& shape) {
  long long n = 4;
  while (shape.countA(n) >= n) n += 2;
  while (n < 1'000'000) {
    const long long next = n + 2;
    if (!mwu::ExactTwoSidedP(shape.runs(next), shape.countA(next), shape.countA(next) * (next + 1)))
      break;
    n = next;
  }
  return n;
}

void Exact(benchmark::State& state, const ExactShape* shape, long long n) {
  const auto runs = shape->runs(n);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        mwu::ExactTwoSidedP(runs, shape->countA(n), shape->countA(n) * (n + 1)));
  }
}

// The Hodges-Lehmann shift and its interval on `total` values split evenly:
// distinct random values (the exact interval where it can be counted), or
// values from 0 to 999 (ties: the normal interval).
struct ShiftShape {
  const char* name;
  bool ties;
};
constexpr ShiftShape kShiftShapes[] = {{"distinct", false}, {"ties, 0-999", true}};
constexpr int kShiftSizes[] = {32'767, 2'000'000};

void Shift(benchmark::State& state, const ShiftShape* shape, int total) {
  std::mt19937 rng(99);
  std::vector<double> a(static_cast<std::size_t>(total / 2));
  std::vector<double> b(static_cast<std::size_t>(total - total / 2));
  for (auto* sample : {&a, &b}) {
    for (double& v : *sample) {
      v = shape->ties ? static_cast<double>(rng() % 1000) : static_cast<double>(rng()) / 7.0;
    }
  }
  // As the test keeps them: sorted by the ranking.
  mwu::SortAscending(a);
  mwu::SortAscending(b);
  for (auto _ : state) benchmark::DoNotOptimize(mwu::HodgesLehmannShift(a, b));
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
    std::printf("\n%-28s %8s %8s %14s\n", "exact P, largest exact size", "N", "nA", "time");
    for (const auto& [name, n] : exact_) {
      const auto time = seconds_.find(std::string("Exact/") + name);
      if (time == seconds_.end()) continue;
      const ExactShape* shape = nullptr;
      for (const ExactShape& s : kExactShapes) {
        if (name == s.name) shape = &s;
      }
      std::printf("%-28s %8lld %8lld %11.3f ms\n", name.c_str(), n, shape->countA(n),
                  time->second * 1e3);
    }
    std::printf("\n%-28s %10s %14s\n", "Hodges-Lehmann shift and CI", "N", "time");
    for (const ShiftShape& shape : kShiftShapes) {
      for (const int n : kShiftSizes) {
        const auto time = seconds_.find(ShiftName(shape, n));
        if (time != seconds_.end()) {
          std::printf("%-28s %10d %11.3f ms\n", shape.name, n, time->second * 1e3);
        }
      }
    }
  }
  static std::string ShiftName(const ShiftShape& shape, int n) {
    return std::string("Shift/") + shape.name + "/" + std::to_string(n);
  }
  void AddExact(const std::string& name, long long n) { exact_.emplace_back(name, n); }
  static std::string Name(const char* what, const Shape& shape, int n) {
    return std::string(what) + "/" + shape.name + "/" + std::to_string(n);
  }

 private:
  std::map<std::string, double> seconds_;
  std::vector<std::pair<std::string, long long>> exact_;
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
  TableReporter reporter;
  for (const ExactShape& shape : kExactShapes) {
    const long long n = LargestExact(shape);
    reporter.AddExact(shape.name, n);
    benchmark::RegisterBenchmark((std::string("Exact/") + shape.name).c_str(), Exact, &shape, n)
        ->Unit(benchmark::kMillisecond);
  }
  for (const ShiftShape& shape : kShiftShapes) {
    for (const int n : kShiftSizes) {
      benchmark::RegisterBenchmark(TableReporter::ShiftName(shape, n).c_str(), Shift, &shape, n)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Print();
  benchmark::Shutdown();
  return 0;
}
