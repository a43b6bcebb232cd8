#pragma once
// Times a step against its floor on a machine others share. Each round runs
// the floor and then the step, and their ratio is taken within the round, so
// a load that comes and goes weighs on both sides alike; first rounds, not
// counted, warm the file cache and the caches of both. The medians of the
// rounds are reported. The ratio is one of processor time: waiting for a
// processor held by others counts for neither side. The ratio of wall-clock
// time is reported beside it, and the step's wall-clock time is the
// benchmark's own time.
#include <QElapsedTimer>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <functional>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// prepare runs before each round's step, untimed (a dialog made again, a
// grid emptied); floor and step are timed.
struct Round
{
    std::function<void()> floor;
    std::function<void()> step;
    std::function<void()> prepare;
};

struct Times
{
    double wall = 0;
    double cpu = 0;
};

inline Times Timed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    const std::clock_t c = std::clock();
    f();
    return {t.nsecsElapsed() / 1e9, double(std::clock() - c) / CLOCKS_PER_SEC};
}

// The rounds of a step: as given, or GENCOT_BENCH_ROUNDS (fewer under a
// profiler).
inline int Rounds(int given)
{
    const int n = qEnvironmentVariableIntValue("GENCOT_BENCH_ROUNDS");
    return n > 0 ? n : given;
}

constexpr int kWarmUpRounds = 3;

// Memory freed by one side stays with the process for the other. Otherwise
// the allocator hands large blocks back to the system and, on a loaded
// machine, a side that happens to get them anew pays for their pages several
// times over, in some rounds and not in others.
inline void KeepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
}

// Use with ->UseManualTime() and ->Iterations(Rounds(n)).
inline void MeasureAgainstFloor(benchmark::State &state, const Round &round)
{
    KeepFreedMemory();
    // Warm-up rounds, not counted: the first ones run slower (the file
    // cache, the allocator settling on the sizes the rounds ask for).
    for (int i = 0; i < kWarmUpRounds; ++i) {
        if (round.prepare)
            round.prepare();
        round.floor();
        round.step();
    }

    std::vector<double> steps, floors, ratios, wallRatios;
    for (auto _ : state) {
        if (round.prepare)
            round.prepare();
        const Times floor = Timed(round.floor);
        const Times step = Timed(round.step);
        state.SetIterationTime(step.wall);
        steps.push_back(step.cpu);
        floors.push_back(floor.cpu);
        if (floor.cpu > 0)
            ratios.push_back(step.cpu / floor.cpu);
        if (floor.wall > 0)
            wallRatios.push_back(step.wall / floor.wall);
    }
    state.counters["segundos"] = Median(steps);
    state.counters["piso_s"] = Median(floors);
    state.counters["veces_el_piso"] = Median(ratios);
    state.counters["veces_el_piso_reloj"] = Median(wallRatios);
}

} // namespace bench
