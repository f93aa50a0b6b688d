// Shared main of every benchmark program. Besides Google Benchmark's table it prints
//   RATIO <family>.<name> <value>   subject / baseline, measured in the same run
//   VALUE <family>.<name> <number>  for counters named "VALUE <family>.<name>"
// Benchmarks are named "<family>.<name>/subject" and "<family>.<name>/baseline". Both runs are
// compared on real time per iteration, or on the user counter "metric" when both set it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Sample {
  double time = 0;
  double metric = -1;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only for a terminal: a reporter passed in does not read --benchmark_color.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      Collect(run);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, pair] : pairs_) {
      const auto subject = pair.find("subject");
      const auto baseline = pair.find("baseline");
      if (subject == pair.end() || baseline == pair.end()) continue;
      const bool useMetric = subject->second.metric >= 0 && baseline->second.metric > 0;
      const double num = useMetric ? subject->second.metric : subject->second.time;
      const double den = useMetric ? baseline->second.metric : baseline->second.time;
      if (den > 0) std::printf("RATIO %s %.3f\n", name.c_str(), num / den);
    }
    for (const auto& [name, value] : values_)
      std::printf("VALUE %s %g\n", name.c_str(), value);
    std::fflush(stdout);
  }

 private:
  void Collect(const Run& run) {
    const std::string full = run.run_name.function_name;
    for (const auto& [key, counter] : run.counters) {
      if (key.rfind("VALUE ", 0) == 0) values_[key.substr(6)] = counter.value;
    }
    const auto slash = full.find('/');
    if (slash == std::string::npos) return;
    Sample sample;
    sample.time = run.GetAdjustedRealTime();
    if (const auto it = run.counters.find("metric"); it != run.counters.end()) {
      sample.metric = it->second.value;
    }
    pairs_[full.substr(0, slash)][full.substr(slash + 1)] = sample;
  }

  std::map<std::string, std::map<std::string, Sample>> pairs_;
  std::map<std::string, double> values_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
