// Runs every benchmark, then prints each registered ratio of medians against its goal.
#include "ratios.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace velamo::bench {

// The list is built on the first call, so it is ready even for callers that run during static
// initialization, before main.
std::vector<RatioGoal>& ratioGoals() {
    static std::vector<RatioGoal> goals;
    return goals;
}

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Prefer the median aggregate; a single run stands for itself.
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            // Single runs arrive before their aggregates: the first one is kept until the median
            // overwrites it, so runs of 5, 7 and 6 store 5, then 6.
            if (run.run_type == Run::RT_Aggregate || !medians_.count(name))
                medians_[name] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (median time of the case / median time of its baseline):\n");
        for (const RatioGoal& goal : ratioGoals()) {
            const auto m = medians_.find(goal.measured);
            const auto b = medians_.find(goal.baseline);
            if (m == medians_.end() || b == medians_.end() || b->second <= 0)
                continue;
            const double ratio = m->second / b->second;
            std::printf("  %-34s / %-34s %6.2fx  (goal <= %.2fx) %s%s%s\n", goal.measured.c_str(),
                        goal.baseline.c_str(), ratio, goal.atMost,
                        ratio <= goal.atMost ? "met" : "NOT MET", goal.note.empty() ? "" : ", ",
                        goal.note.c_str());
        }
    }

  private:
    // Times keep each benchmark's own unit, so both sides of a ratio must use the same one.
    std::map<std::string, double> medians_;
};

} // namespace
} // namespace velamo::bench

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform when constructed; the 0 keeps a value
    // already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv); // the editor benchmark makes widgets
    benchmark::Initialize(&argc, argv);
    velamo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A missed goal is only printed and does not change the exit status.
    return 0;
}
