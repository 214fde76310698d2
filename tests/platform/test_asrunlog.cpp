/*
 * Writes as-run events through platform::AsRunLog and reads them back with readAsRunLog and
 * parseAsRunLines. Each event is a JSON object whose "t" date picks its file, fileOf(date), and
 * append puts it there at once. The reader skips lines that are not whole objects and counts them.
 * Write failures are reported once through the problem handler and counted by lost(), and the
 * handler is told again with an empty reason once writing works. removeOldLogs prunes dated files
 * by age, and the tests also cover a pipe at the log's path and appends from several threads at
 * once.
 */
#include "platform/trace/asrunlog.h"
#include "tests/support/fifo.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
// The date part of "t" picks the file; "n" lets the threaded test check order.
QJsonObject event(const QString& t, const QString& ev, int n = 0) {
    return {{QStringLiteral("t"), t}, {QStringLiteral("ev"), ev}, {QStringLiteral("n"), n}};
}

using testsupport::writeFile;
}  // namespace

TEST(AsRunLog, EachEventGoesToTheFileOfItsDateAtOnce) {
    QTemporaryDir dir;
    platform::AsRunLog log(dir.filePath(QStringLiteral("logs")));
    const QJsonObject a = event(QStringLiteral("2026-12-14 23:59:59.900"), QStringLiteral("chime"));
    const QJsonObject b =
        event(QStringLiteral("2026-12-15 00:00:00.100"), QStringLiteral("datechange"));
    // a and b are only 200 ms apart, but they fall on either side of midnight, so each goes to its
    // own day's file.
    log.append(a);
    // In the file before the next event is made (a kill now would lose nothing).
    const QString first = log.fileOf(QDate(2026, 12, 14));
    EXPECT_EQ(platform::readAsRunLog(first), std::vector<QJsonObject>{a});
    log.append(b);
    EXPECT_EQ(platform::readAsRunLog(first), std::vector<QJsonObject>{a});
    EXPECT_EQ(platform::readAsRunLog(log.fileOf(QDate(2026, 12, 15))), std::vector<QJsonObject>{b});
    EXPECT_EQ(log.lost(), 0);
}

TEST(AsRunLog, ALineCutInHalfIsSkippedAndCountedAndTheNextEventStartsALine) {
    QTemporaryDir dir;
    platform::AsRunLog log(dir.path());
    const QString file = log.fileOf(QDate(2026, 12, 14));
    const QJsonObject a =
        event(QStringLiteral("2026-12-14 08:00:00.000"), QStringLiteral("bell.start"));
    const QJsonObject b =
        event(QStringLiteral("2026-12-14 08:00:05.000"), QStringLiteral("bell.stop"));
    // A power loss cut the second line; a hand edit left a line that is not an object.
    writeFile(file, R"({"t":"2026-12-14 07:00:00.000","ev":"start"})"
                    "\n[1,2]\n"
                    R"({"t":"2026-12-14 07:30:00.000","ev":"ch)");
    log.append(a);
    log.append(b);
    int skipped = -1;
    const auto events = platform::readAsRunLog(file, &skipped);
    // The two skipped lines are the array and the cut line; the good old line plus a and b make
    // three.
    EXPECT_EQ(skipped, 2);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].value(QStringLiteral("ev")).toString(), QStringLiteral("start"));
    EXPECT_EQ(events[1], a);
    EXPECT_EQ(events[2], b);
    // A missing file gives no events and resets skipped from 2 to 0.
    EXPECT_TRUE(
        platform::readAsRunLog(dir.filePath(QStringLiteral("none.jsonl")), &skipped).empty());
    EXPECT_EQ(skipped, 0);
}

TEST(AsRunLog, AFolderThatCannotBeWrittenIsToldOnceAndWritingResumes) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("logs"));
    // A file at the folder's path keeps the folder from being made.
    writeFile(folder, "not a folder");  // tests run as root: a file in the way, not permissions
    platform::AsRunLog log(folder);
    std::vector<std::pair<QString, QString>> told;
    log.setProblemHandler([&](const QString& f, const QString& r) { told.push_back({f, r}); });
    for (int i = 0; i < 3; ++i)
        log.append(
            event(QStringLiteral("2026-12-14 08:00:0%1.000").arg(i), QStringLiteral("chime"), i));
    // Three failed appends give one report, yet all three count as lost.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told[0].second.isEmpty());
    EXPECT_EQ(log.lost(), 3);
    ASSERT_TRUE(QFile::remove(folder));
    const QJsonObject later =
        event(QStringLiteral("2026-12-14 08:01:00.000"), QStringLiteral("chime"));
    log.append(later);
    log.append(event(QStringLiteral("2026-12-14 08:02:00.000"), QStringLiteral("chime")));
    // The first good append reports again with an empty reason; the second adds no report, and
    // lost() keeps its 3.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[1].second.isEmpty());  // works again
    EXPECT_EQ(told[1].first, log.fileOf(QDate(2026, 12, 14)));
    EXPECT_EQ(platform::readAsRunLog(log.fileOf(QDate(2026, 12, 14))).size(), 2u);
    EXPECT_EQ(log.lost(), 3);
}

TEST(AsRunLog, OldLogsAreRemovedAndEverythingElseKept) {
    struct Case {
        int days;
        QStringList kept;
    };
    const QStringList all{QStringLiteral("2026-06-17.jsonl"), QStringLiteral("2026-06-18.jsonl"),
                          QStringLiteral("2026-12-14.jsonl"), QStringLiteral("2026-12-15.jsonl"),
                          QStringLiteral("notes.jsonl"),      QStringLiteral("2020-01-01.txt")};
    // Worked: 2026-06-18 is exactly 180 days before 2026-12-15 and is kept, while 06-17 at 181
    // days goes. With 1 day, 12-14 stays. Files without a date-named .jsonl name are always left.
    for (const Case& c : {Case{180, {all[1], all[2], all[3], all[4], all[5]}},
                          Case{1, {all[2], all[3], all[4], all[5]}},  // yesterday kept
                          Case{0, all},                               // below 1: keep all
                          Case{-7, all}}) {
        QTemporaryDir dir;
        for (const QString& name : all) writeFile(dir.filePath(name), "{}\n");
        const int removed = platform::removeOldLogs(dir.path(), QDate(2026, 12, 15), c.days);
        QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        QStringList kept = c.kept;
        kept.sort();
        EXPECT_EQ(left, kept) << c.days;
        EXPECT_EQ(removed, int(all.size() - kept.size())) << c.days;
    }
}

// A pipe in place of today's log would take the lines and keep none: it is not written, and
// the owner hears why. The reader does not wait on it either.
TEST(AsRunLog, APipeInPlaceOfTodaysLogIsToldAndNeverWaitedOn) {
    QTemporaryDir dir;
    platform::AsRunLog log(dir.path());
    const QString today = log.fileOf(QDate(2026, 12, 14));
    testsupport::FifoWatchdog fifo(today);
    ASSERT_TRUE(fifo.made());
    std::vector<QString> reasons;
    log.setProblemHandler([&](const QString&, const QString& r) { reasons.push_back(r); });
    log.append(event(QStringLiteral("2026-12-14 08:00:00.000"), QStringLiteral("chime")));
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], QStringLiteral("not a regular file"));
    EXPECT_EQ(log.lost(), 1);
    int skipped = -1;
    QString error;
    EXPECT_TRUE(platform::readAsRunLog(today, &skipped, &error).empty());
    EXPECT_EQ(error, QStringLiteral("不是普通文件"));
    EXPECT_FALSE(fifo.fired()) << "blocked on the pipe";
    // Nothing went into the pipe.
    const int reader = ::open(QFile::encodeName(today).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
}

// Events come from the user-interface thread and the speaking worker at once: every one ends
// up as a whole line of its own.
TEST(AsRunLog, EventsFromSeveralThreadsAreWholeLines) {
    QTemporaryDir dir;
    platform::AsRunLog log(dir.filePath(QStringLiteral("logs")));
    // 3 writers of 300 each make 900 events in one file.
    constexpr int kThreads = 3;
    constexpr int kEach = 300;
    std::vector<std::thread> writers;
    for (int w = 0; w < kThreads; ++w)
        writers.emplace_back([&log, w] {
            for (int i = 0; i < kEach; ++i)
                log.append(event(QStringLiteral("2026-12-14 10:00:00.000"),
                                 QStringLiteral("w%1").arg(w), i));
        });
    for (std::thread& t : writers) t.join();
    int skipped = -1;
    QFile file(log.fileOf(QDate(2026, 12, 14)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Parsing the raw bytes makes any torn or interleaved line show up in skipped.
    const std::vector<QJsonObject> events = platform::parseAsRunLines(file.readAll(), &skipped);
    EXPECT_EQ(skipped, 0);
    ASSERT_EQ(events.size(), std::size_t(kThreads * kEach));
    // Each writer's events keep their order.
    std::vector<int> next(kThreads, 0);
    for (const QJsonObject& e : events) {
        // "w2".mid(1) gives writer 2; its n values must come as 0, 1, 2 and so on.
        const int w = e.value(QStringLiteral("ev")).toString().mid(1).toInt();
        EXPECT_EQ(e.value(QStringLiteral("n")).toInt(), next[std::size_t(w)]++);
    }
    EXPECT_EQ(log.lost(), 0);
}
