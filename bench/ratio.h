#pragma once

// Each figure measured beside its baseline in the same run: every iteration runs both, the baseline first in
// one iteration and the figure first in the next, so that both see the same machine and neither always
// finds the caches the other left; the ratio is the median of the iterations' ratios.
// The table at the end has one markdown row per figure, which `make bench` gathers into one table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Ratio {

struct Result {
    std::string what;
    double goal; // 0: a figure without a goal
    double measured;
    double baseline;
    double ratio;
};

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline std::vector<Result> &results()
{
    static std::vector<Result> r;
    return r;
}

// Runs baseline and figure, one pair per iteration; prepare, when given, runs untimed before each pair.
inline void runPair(benchmark::State &state, const char *what, double goal, const std::function<void()> &baseline,
                    const std::function<void()> &figure, const std::function<void()> &prepare = {})
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> base, fig, ratio;
    bool baselineFirst = true;
    for (auto _ : state) {
        if (prepare)
            prepare();
        const auto timed = [](const std::function<void()> &run) {
            const auto t0 = Clock::now();
            run();
            return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        };
        double b = 0, f = 0;
        if (baselineFirst) {
            b = timed(baseline);
            f = timed(figure);
        } else {
            f = timed(figure);
            b = timed(baseline);
        }
        baselineFirst = !baselineFirst;
        base.push_back(b);
        fig.push_back(f);
        ratio.push_back(f / b);
        state.SetIterationTime(f / 1e6);
    }
    const Result r{what, goal, median(fig), median(base), median(ratio)};
    state.counters["measured_us"] = r.measured;
    state.counters["baseline_us"] = r.baseline;
    state.counters["ratio"] = r.ratio;
    results().push_back(r);
}

// Runs the registered benchmarks, then prints the table: the last run of each figure (Google Benchmark first
// runs a few to find the iteration count). Returns 1 when a figure misses its goal.
inline int runAll(int argc, char **argv, const char *subject)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::vector<Result> last;
    for (const Result &r : results()) {
        auto same = std::find_if(last.begin(), last.end(), [&](const Result &l) { return l.what == r.what; });
        if (same != last.end())
            *same = r;
        else
            last.push_back(r);
    }
    std::printf("\n");
    int rc = 0;
    for (const Result &r : last) {
        std::printf("| %s: %s (us) | %.1f | %.1f | %.2f | ", subject, r.what.c_str(), r.measured, r.baseline, r.ratio);
        if (r.goal > 0)
            std::printf("%s %.1f |\n", r.ratio <= r.goal ? "met, at most" : "NOT met, at most", r.goal);
        else
            std::printf("no goal |\n");
        if (r.goal > 0 && r.ratio > r.goal)
            rc = 1;
    }
    return rc;
}

} // namespace Ratio
