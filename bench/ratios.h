#pragma once
// Each measured case names its baseline, measured in the same run; the bench program
// prints the ratio of their median times against the goal.
#include <string>
#include <vector>

namespace velamo::bench {

struct RatioGoal {
    std::string measured;
    std::string baseline;
    double atMost;
    std::string note = {}; // what the reader must know to read the ratio (threads, ...)
};

std::vector<RatioGoal>& ratioGoals();

// Registers a goal at static-initialisation time: VELAMO_RATIO(BM_Case, BM_Baseline, 1.10).
struct RatioRegistrar {
    RatioRegistrar(std::string measured, std::string baseline, double atMost) {
        ratioGoals().push_back({std::move(measured), std::move(baseline), atMost, {}});
    }
};

} // namespace velamo::bench

#define VELAMO_RATIO_CAT2(a, b) a##b
#define VELAMO_RATIO_CAT(a, b) VELAMO_RATIO_CAT2(a, b)
#define VELAMO_RATIO(measured, baseline, atMost)                                                   \
    static ::velamo::bench::RatioRegistrar VELAMO_RATIO_CAT(ratio_, __LINE__)(#measured,           \
                                                                              #baseline, atMost)
