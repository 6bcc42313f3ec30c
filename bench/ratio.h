#pragma once

// Each figure measured beside its baseline in the same run: every iteration runs the baseline and then the
// figure, so that both see the same machine; the ratio is the median of the iterations' ratios.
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

// Runs baseline and figure in turn, one pair per iteration; prepare, when given, runs untimed before each pair.
inline void runPair(benchmark::State &state, const char *what, double goal, const std::function<void()> &baseline,
                    const std::function<void()> &figure, const std::function<void()> &prepare = {})
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> base, fig, ratio;
    for (auto _ : state) {
        if (prepare)
            prepare();
        const auto t0 = Clock::now();
        baseline();
        const auto t1 = Clock::now();
        figure();
        const auto t2 = Clock::now();
        const double b = std::chrono::duration<double, std::micro>(t1 - t0).count();
        const double f = std::chrono::duration<double, std::micro>(t2 - t1).count();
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
// runs a few to find the iteration count).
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
    for (const Result &r : last) {
        std::printf("| %s: %s (us) | %.1f | %.1f | %.2f | ", subject, r.what.c_str(), r.measured, r.baseline, r.ratio);
        if (r.goal > 0)
            std::printf("%s %.1f |\n", r.ratio <= r.goal ? "met, at most" : "NOT met, at most", r.goal);
        else
            std::printf("no goal |\n");
    }
    return 0;
}

} // namespace Ratio
