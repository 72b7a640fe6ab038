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

// The exact distribution of U, counted for the P values: data as a ranking's
// runs of ties, from how many values each distinct value has, in ascending
// order (a count of 1 is a value alone).
struct Ranking {
  std::vector<mwu::TieRun> ties;
  long long n = 0;
};

Ranking FromCounts(const std::vector<long long>& counts) {
  Ranking r;
  for (const long long t : counts) {
    if (t > 1) r.ties.push_back({t, 2 * r.n + t + 1});
    r.n += t;
  }
  return r;
}

// Untied samples of m + m values.
Ranking Untied(long long perSample) { return {{}, 2 * perSample}; }

// Five-point answers, m + m: the shares of 1 to 5 over both samples.
Ranking Likert(long long perSample) {
  const long long n = 2 * perSample;
  const long long ones = n * 15 / 100, twos = n * 25 / 100, threes = n * 30 / 100;
  const long long fours = n * 20 / 100;
  return FromCounts({ones, twos, threes, fours, n - ones - twos - threes - fours});
}

// Whole numbers 0 to 49, each about as often, m + m.
Ranking Integers(long long perSample) {
  std::vector<long long> counts(50, 2 * perSample / 50);
  counts[0] += 2 * perSample % 50;
  return FromCounts(counts);
}

struct ExactCase {
  std::string name;
  Ranking ranking;
  long long countA;
};

const ExactCase kExactCases[] = {
    {"untied 100 + 100", Untied(100), 100},
    {"untied 300 + 300", Untied(300), 300},
    {"Likert (5 values) 1000 + 1000", Likert(1000), 1000},
    {"two values 244 + 158", FromCounts({230, 172}), 244},
    {"integers 0-49, 500 + 500", Integers(500), 500},
};

// How the P values of a case are found: the whole distribution counted, its
// tails alone, or the normal approximation.
enum class Counted { Whole, Tails, No };

Counted HowCounted(const ExactCase& c, long long doubledUA) {
  if (mwu::CountU(c.ranking.ties, c.ranking.n, c.countA)) return Counted::Whole;
  if (mwu::ExactTailPValues(c.ranking.ties, c.ranking.n, c.countA, doubledUA)) {
    return Counted::Tails;
  }
  return Counted::No;
}

// A U(A) a little below its mean.
long long DoubledUA(const ExactCase& c) {
  const long long countB = c.ranking.n - c.countA;
  return c.countA * countB - c.countA * countB / 10;
}

// The P values as ComputeTest finds them: counted whole, or only the tails,
// or from the normal approximation.
void Exact(benchmark::State& state, const ExactCase* c) {
  const long long doubledUA = DoubledUA(*c);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mwu::PValuesFrom(mwu::CountU(c->ranking.ties, c->ranking.n, c->countA),
                                              c->ranking.ties, c->ranking.n, c->countA, doubledUA));
  }
}

// The largest samples of m + m values (m a multiple of 10) that are counted
// one way or the other: doubled until they are not, then halved down.
long long LargestCounted(Ranking (*ranking)(long long perSample)) {
  auto counted = [&](long long m) {
    const ExactCase c{"", ranking(m), m};
    return HowCounted(c, DoubledUA(c)) != Counted::No;
  };
  long long good = 10;
  long long bad = 20;
  while (counted(bad)) {
    good = bad;
    bad *= 2;
  }
  while (bad - good > 10) {
    const long long middle = (good + bad) / 20 * 10;
    (counted(middle) ? good : bad) = middle;
  }
  return good;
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
    std::printf("\n%-36s %12s %14s\n", "exact distribution of U", "counted", "time");
    for (const ExactCase* c : exact_) {
      const auto time = seconds_.find("Exact/" + c->name);
      if (time == seconds_.end()) continue;
      const Counted how = HowCounted(*c, DoubledUA(*c));
      std::printf("%-36s %12s %11.3f ms\n", c->name.c_str(),
                  how == Counted::Whole   ? "whole"
                  : how == Counted::Tails ? "tails"
                                          : "no (normal)",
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
  void AddExact(const ExactCase* c) { exact_.push_back(c); }
  [[nodiscard]] const std::vector<const ExactCase*>& exact() const { return exact_; }
  static std::string Name(const char* what, const Shape& shape, int n) {
    return std::string(what) + "/" + shape.name + "/" + std::to_string(n);
  }

 private:
  std::map<std::string, double> seconds_;
  std::vector<const ExactCase*> exact_;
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
  for (const ExactCase& c : kExactCases) reporter.AddExact(&c);
  // The largest untied and five-value samples counted within the work limit.
  std::vector<ExactCase> largest;
  for (const auto& [name, ranking] :
       {std::pair{"largest untied", &Untied}, std::pair{"largest Likert (5 values)", &Likert}}) {
    const long long m = LargestCounted(ranking);
    largest.push_back(
        {std::string(name) + " " + std::to_string(m) + " + " + std::to_string(m), ranking(m), m});
  }
  for (const ExactCase& c : largest) reporter.AddExact(&c);
  for (const ExactCase* c : reporter.exact()) {
    benchmark::RegisterBenchmark(("Exact/" + c->name).c_str(), Exact, c)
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
