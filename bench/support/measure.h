#pragma once
// What several benchmarks measure alike: the best of a few runs.

#include <QElapsedTimer>

#include <algorithm>

namespace benchsupport {

// Best (least disturbed) milliseconds of `fn` over `runs` runs; -1 when a run failed.
template <typename Fn>
double bestMs(int runs, Fn fn) {
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!fn()) return -1;
        const double ms = double(t.nsecsElapsed()) / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

}  // namespace benchsupport
