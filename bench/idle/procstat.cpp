/*
 * Reads what each thread of a process has cost from /proc and turns two readings into per-second
 * rates. readCost walks each thread directory under /proc/<pid>/task, taking the name from comm,
 * CPU time from the first field of schedstat and voluntary context switches from status, keyed by
 * thread id. rates subtracts an earlier reading from a later one thread by thread and divides by
 * the interval, summing both the totals and the threads that share a name.
 */
#include "bench/idle/procstat.h"

#include <QDir>
#include <QFile>

namespace idlebench {

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

ProcessCost readCost(qint64 pid) {
    ProcessCost cost;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = tasks + QLatin1Char('/') + tid;
        ThreadCost t;
        t.name = QString::fromUtf8(readFile(dir + QStringLiteral("/comm")).trimmed());
        // schedstat: nanoseconds on a CPU first; finer than the clock ticks of stat.
        const QList<QByteArray> sched = readFile(dir + QStringLiteral("/schedstat")).split(' ');
        // Nanoseconds to seconds; a missing or unreadable schedstat leaves the thread at 0.
        if (!sched.isEmpty()) t.cpuSeconds = sched[0].toDouble() / 1e9;
        for (const QByteArray& line : readFile(dir + QStringLiteral("/status")).split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                t.wakeups = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        cost.threads[tid.toInt()] = t;
    }
    return cost;
}

Rates rates(const ProcessCost& before, const ProcessCost& after, double seconds) {
    Rates r;
    // Only threads present in the later reading are counted, so one that ended in between adds
    // nothing.
    for (const auto& [tid, now] : after.threads) {
        ThreadCost then;  // a thread started in between counts from nothing
        if (auto it = before.threads.find(tid); it != before.threads.end()) then = it->second;
        // For example 1.5 s then 1.8 s of CPU over 10 s gives 0.3 / 10 × 100 = 3 % of one core.
        const double cpu = (now.cpuSeconds - then.cpuSeconds) / seconds * 100.0;
        const double wakeups = double(now.wakeups - then.wakeups) / seconds;
        r.cpuPercent += cpu;
        r.wakeupsPerSecond += wakeups;
        Rates& named = r.byThread[now.name];
        named.cpuPercent += cpu;
        named.wakeupsPerSecond += wakeups;
    }
    return r;
}

}  // namespace idlebench
