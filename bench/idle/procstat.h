#pragma once
// What a running process has cost so far, read from /proc for each of its threads: CPU time
// and voluntary context switches (each is a wake-up after the thread chose to wait).

#include <QString>

#include <map>

namespace idlebench {

struct ThreadCost {
    QString name;
    double cpuSeconds = 0;
    long long wakeups = 0;
};

struct ProcessCost {
    std::map<int, ThreadCost> threads;  // by thread id
};

ProcessCost readCost(qint64 pid);

// The cost between two readings `seconds` apart, per second.
struct Rates {
    double cpuPercent = 0;  // of one core
    double wakeupsPerSecond = 0;
    std::map<QString, Rates> byThread;  // threads of one name summed
};
Rates rates(const ProcessCost& before, const ProcessCost& after, double seconds);

}  // namespace idlebench
