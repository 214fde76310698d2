/*
 * Runs child processes through platform::runProcess and platform::startProcess and checks what
 * comes back. A table of specs pins each Outcome to its exit status, describe() text and ok()
 * value. Further tests check that arguments pass through without a shell, that a cancel flag set
 * from another thread ends a waiting run, and that startProcess delivers its result on the
 * caller's thread but not to a context object that has already been destroyed.
 */
#include "platform/system/process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace {

using platform::ProcessResult;
using platform::ProcessSpec;
using Outcome = ProcessResult::Outcome;

// One row: the spec to run and the outcome, exit status and describe() text it must give.
struct Case {
    const char* name;
    ProcessSpec spec;
    Outcome outcome;
    int exitStatus;
    const char* describe;
};

TEST(Process, OutcomesAndExitStatus) {
    // A missing program and a crash both report exit status -1: the missing one never starts, and
    // the crash row's shell kills itself with SEGV.
    const Case cases[] = {
        {"success", {"true", {}, {}, -1}, Outcome::Finished, 0, "exit status 0"},
        {"failure", {"sh", {"-c", "exit 3"}, {}, -1}, Outcome::Finished, 3, "exit status 3"},
        {"missing",
         {"no-such-program-here", {}, {}, -1},
         Outcome::NotStarted,
         -1,
         "could not be started"},
        {"hangs", {"sleep", {"30"}, {}, 300}, Outcome::TimedOut, -1, "timed out"},
        {"crash", {"sh", {"-c", "kill -SEGV $$"}, {}, -1}, Outcome::Crashed, -1, "crashed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        const ProcessResult r = platform::runProcess(c.spec);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.exitStatus, c.exitStatus);
        EXPECT_EQ(r.describe(), QString::fromUtf8(c.describe));
        // Only the "success" row expects ok(), since it alone is Finished with status 0.
        EXPECT_EQ(r.ok(), c.outcome == Outcome::Finished && c.exitStatus == 0);
        // The hangs row runs sleep 30 with a limit of 300, so it must end far sooner than 10
        // seconds.
        EXPECT_LT(timer.elapsed(), 10000);  // the hanging one was killed
    }
}

TEST(Process, ArgumentsReachTheChildAsTheyAre) {
    // No shell in between: blanks, quotes, a leading dash and Chinese stay one argument each.
    const QStringList args{"a b", "it's \"quoted\"", "-x", "报告 一.mp3", "$HOME;rm"};
    // printf repeats "%s|" for each argument, so "a b" comes back as "a b|" and the output is the
    // arguments joined by '|' plus one trailing '|'.
    const ProcessResult r = platform::runProcess({"printf", QStringList{"%s|"} + args, {}, -1});
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    EXPECT_EQ(QString::fromUtf8(r.output), args.join('|') + '|');
}

TEST(Process, CancelKillsTheChild) {
    std::atomic<bool> cancel{false};
    std::thread canceller([&cancel] {
        // The 200 ms wait lets sleep start before the flag is set.
        QThread::msleep(200);
        cancel = true;
    });
    const ProcessResult r = platform::runProcess({"sleep", {"30"}, {}, -1}, &cancel);
    canceller.join();
    EXPECT_EQ(r.outcome, Outcome::Cancelled);
}

TEST(Process, StartedProcessReportsOnTheCallersThreadAndNotToAGoneContext) {
    QObject context;
    QEventLoop loop;
    std::optional<ProcessResult> got;
    Qt::HANDLE thread = nullptr;
    platform::startProcess({"sh", {"-c", "echo hi; exit 2"}, {}, -1}, &context,
                           [&](const ProcessResult& r) {
                               got = r;
                               thread = QThread::currentThreadId();
                               loop.quit();
                           });
    // The loop quits after 10 s even if no callback arrives, and the ASSERT below then fails.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->exitStatus, 2);
    EXPECT_EQ(got->output, QByteArray("hi\n"));
    EXPECT_EQ(thread, QThread::currentThreadId());

    bool called = false;
    {
        // gone is destroyed at the end of this block, before the child can finish.
        QObject gone;
        platform::startProcess({"true", {}, {}, -1}, &gone,
                               [&](const ProcessResult&) { called = true; });
    }
    // Waiting on the global pool and then processing events gives any queued callback its chance
    // to run, so called staying false shows the result was dropped.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

}  // namespace
