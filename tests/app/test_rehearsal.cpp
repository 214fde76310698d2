/*
 * Tests the rehearsal driver. sim::parseOptions turns command-line style arguments into options
 * with timed actions, and sim::rehearse runs the whole program on a simulated clock, handing each
 * event to a callback as a JSON object with at least an "ev" kind and a "t" timestamp. The helpers
 * run and names collect those events and their kinds, so each test can order, count or filter
 * them. Each test that runs the program copies the shipped draft.dat into a fresh temporary
 * folder, so every run starts from the same database.
 */
#include "sim/options.h"
#include "sim/rehearsal.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Parses and rehearses in one step. A failed parse records a test failure and returns an empty
// list instead of aborting, so the caller's own asserts on the events then fail. The status is
// written only when a pointer is given and the parse succeeded; otherwise it keeps the caller's
// value.
std::vector<QJsonObject> run(const QStringList& args, int* status = nullptr) {
    QString error;
    const auto options = sim::parseOptions(args, &error);
    EXPECT_TRUE(options) << error.toStdString();
    std::vector<QJsonObject> events;
    // Without options there is nothing to rehearse, and dereferencing the empty result would be
    // undefined.
    if (!options) return events;
    const int s = sim::rehearse(*options, [&](const QJsonObject& e) { events.push_back(e); });
    if (status) *status = s;
    return events;
}

// The "ev" value of each event in event order, so tests can use first(), index or count() on the
// kinds.
QStringList names(const std::vector<QJsonObject>& events) {
    QStringList out;
    for (const auto& e : events) out << e.value(QStringLiteral("ev")).toString();
    return out;
}
}  // namespace

TEST(RehearsalOptions, TimedActionsAndErrors) {
    QString error;
    // A --do or --set time without a date falls on the day of --from, while a full date and time
    // is taken as given.
    const auto o = sim::parseOptions(
        {QStringLiteral("--folder"), QStringLiteral("/x"), QStringLiteral("--from"),
         QStringLiteral("2026-12-14 07:00:00"), QStringLiteral("--to"),
         QStringLiteral("2026-12-15 07:00:00"), QStringLiteral("--do"),
         QStringLiteral("08:00:00 SB_close"), QStringLiteral("--set"),
         QStringLiteral("2026-12-15 06:00:00 Memo1=a=b c"), QStringLiteral("--answer"),
         QStringLiteral("no")},
        &error);
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_FALSE(o->answerYes);
    // --do and --set each add one action, and --answer only sets answerYes, so exactly two actions
    // are expected, in the order given.
    ASSERT_EQ(o->actions.size(), 2u);
    // "08:00:00" has no date, so it lands on the --from day, an hour after the 07:00:00 start.
    EXPECT_EQ(o->actions[0].at, QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    EXPECT_EQ(o->actions[0].name, QStringLiteral("SB_close"));
    EXPECT_EQ(o->actions[1].at, QDateTime(QDate(2026, 12, 15), QTime(6, 0)));
    EXPECT_EQ(o->actions[1].name, QStringLiteral("Memo1"));
    EXPECT_EQ(o->actions[1].value, QStringLiteral("a=b c"));  // split at the first "="

    // Each list must fail: no --folder, a --from time without seconds, a --set without "=", a
    // --shot with nothing after "=", and an unknown option.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("--from"), QStringLiteral("2026-12-14 07:00:00")},
          QStringList{QStringLiteral("--folder"), QStringLiteral("/x"), QStringLiteral("--from"),
                      QStringLiteral("2026-12-14 7:00"), QStringLiteral("--to"),
                      QStringLiteral("2026-12-15 07:00:00")},
          QStringList{QStringLiteral("--folder"), QStringLiteral("/x"), QStringLiteral("--from"),
                      QStringLiteral("2026-12-14 07:00:00"), QStringLiteral("--to"),
                      QStringLiteral("2026-12-15 07:00:00"), QStringLiteral("--set"),
                      QStringLiteral("08:00:00 Memo1")},
          QStringList{QStringLiteral("--folder"), QStringLiteral("/x"), QStringLiteral("--from"),
                      QStringLiteral("2026-12-14 07:00:00"), QStringLiteral("--to"),
                      QStringLiteral("2026-12-15 07:00:00"), QStringLiteral("--shot"),
                      QStringLiteral("08:00:00 f_speaker=")},
          QStringList{QStringLiteral("--bogus")}}) {
        // The same error string is reused for every case; only the failed result is checked, not
        // the wording.
        EXPECT_FALSE(sim::parseOptions(bad, &error)) << bad.join(' ').toStdString();
    }
    // On the real clock: from now to --to; its steps come from outside.
    const QString later =
        QDateTime::currentDateTime().addSecs(3600).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // --real takes no --from: the run begins at the moment of parsing and ends at --to, here an
    // hour later.
    const QStringList real{QStringLiteral("--folder"), QStringLiteral("/x"),
                           QStringLiteral("--real"), QStringLiteral("--to"), later};
    const auto r = sim::parseOptions(real, &error);
    ASSERT_TRUE(r) << error.toStdString();
    EXPECT_TRUE(r->real);
    // The parsed start is the current time, allowing five seconds for a slow machine.
    EXPECT_LE(std::abs(r->from.secsTo(QDateTime::currentDateTime())), 5);
    // Each of these conflicts with the real clock and must make the parse fail when added to an
    // otherwise valid --real run.
    for (const QStringList& more :
         {QStringList{QStringLiteral("--jump"), QStringLiteral("08:00:00 60")},
          QStringList{QStringLiteral("--suspend"), QStringLiteral("08:00:00 60")},
          QStringList{QStringLiteral("--from"), QStringLiteral("2026-12-14 07:00:00")},
          QStringList{QStringLiteral("--day"), QStringLiteral("2026-12-14")}}) {
        EXPECT_FALSE(sim::parseOptions(real + more, &error)) << more.join(' ').toStdString();
    }
    // On the real clock a --to already in the past is refused.
    EXPECT_FALSE(sim::parseOptions(
        {QStringLiteral("--folder"), QStringLiteral("/x"), QStringLiteral("--real"),
         QStringLiteral("--to"), QStringLiteral("2000-01-01 00:00:00")},
        &error));
    // The sound device and the desktop belong to the real clock only.
    const auto onDesktop =
        sim::parseOptions(real + QStringList{QStringLiteral("--desktop")}, &error);
    ASSERT_TRUE(onDesktop) << error.toStdString();
    EXPECT_TRUE(onDesktop->desktop);
    // A simulated day given with --day must refuse --sound and --desktop.
    for (const char* only : {"--sound", "--desktop"})
        EXPECT_FALSE(sim::parseOptions(
            {QStringLiteral("--folder"), QStringLiteral("/x"), QStringLiteral("--day"),
             QStringLiteral("2026-12-14"), QString::fromLatin1(only)},
            &error))
            << only;
}

TEST(Rehearsal, ADayWithADateChangeAndAnExitThroughThePassword) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                            dir.filePath(QStringLiteral("draft.dat"))));
    // A wrong --password is given. SB_close at 13:00 and f_speaker.C1 late the next morning are
    // the two --do actions, and the --set fills in the password field before the second of them.
    const auto events =
        run({QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
             QStringLiteral("2026-12-14 12:00:00"), QStringLiteral("--to"),
             QStringLiteral("2026-12-15 12:00:00"), QStringLiteral("--password"),
             QStringLiteral("wrong"), QStringLiteral("--do"), QStringLiteral("13:00:00 SB_close"),
             QStringLiteral("--do"), QStringLiteral("2026-12-15 11:00:00 f_speaker.C1"),
             QStringLiteral("--set"), QStringLiteral("2026-12-15 10:00:00 f_password.Edit1=x")});
    const QStringList ev = names(events);
    // What the school calendar makes of the day is known before the window is shown.
    ASSERT_GE(ev.size(), 2);
    // The "day" event comes before "start", and its timestamp is the --from time with
    // milliseconds.
    EXPECT_EQ(ev.first(), QStringLiteral("day"));
    EXPECT_EQ(ev[1], QStringLiteral("start"));
    EXPECT_EQ(events.front().value(QStringLiteral("t")).toString(),
              QStringLiteral("2026-12-14 12:00:00.000"));
    // The run crosses midnight once, so exactly one date change is expected.
    EXPECT_EQ(ev.count(QStringLiteral("datechange")), 1);
    EXPECT_EQ(ev.count(QStringLiteral("exit")), 0);  // the password was wrong both times
    // Two beeps go with the two rejected attempts, while "do" and "set" count the actions as they
    // were carried out.
    EXPECT_EQ(ev.count(QStringLiteral("beep")), 2);
    EXPECT_EQ(ev.count(QStringLiteral("do")), 2);
    EXPECT_EQ(ev.count(QStringLiteral("set")), 1);
    for (const auto& e : events) {
        // Timestamps share one fixed-width format, so comparing them as strings orders them by
        // time. The date change must come within the first minute after midnight.
        if (e.value(QStringLiteral("ev")).toString() == QLatin1String("datechange")) {
            EXPECT_LE(e.value(QStringLiteral("t")).toString(),
                      QStringLiteral("2026-12-15 00:01:00.000"));
        }
    }
}

TEST(Rehearsal, RightPasswordEndsTheRun) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                            dir.filePath(QStringLiteral("draft.dat"))));
    // No --password is given here. SB_close at 13:00 ends the run: the last event is "exit" at
    // exactly 13:00, long before --to.
    const auto events = run({QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
                             QStringLiteral("2026-12-14 12:00:00"), QStringLiteral("--to"),
                             QStringLiteral("2026-12-14 18:00:00"), QStringLiteral("--do"),
                             QStringLiteral("13:00:00 SB_close")});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().value(QStringLiteral("ev")).toString(), QStringLiteral("exit"));
    EXPECT_EQ(events.back().value(QStringLiteral("t")).toString(),
              QStringLiteral("2026-12-14 13:00:00.000"));
}

TEST(Rehearsal, MissingDatabaseFailsWithTheConnectionMessage) {
    QTemporaryDir dir;
    int status = 0;
    // The folder is empty, so there is no draft.dat for the run to open.
    const auto events = run({QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
                             QStringLiteral("2026-12-14 12:00:00"), QStringLiteral("--to"),
                             QStringLiteral("2026-12-14 13:00:00")},
                            &status);
    // status starts at 0, so the check proves that rehearse returned 1 and run passed it on.
    EXPECT_EQ(status, 1);
    // The connection message is the only event: the run ends before "day" or "start".
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0]
                    .value(QStringLiteral("text"))
                    .toString()
                    .startsWith(QStringLiteral("数据连接失败!\n找不到数据文件 draft.dat。")));
}

// Pictures of the windows for the help: a page of the main window and a dialog that is not
// shown, each as a PNG of the window's size; a picture that cannot be taken says why.
TEST(Rehearsal, ShotsDrawWindowsIntoPngFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                            dir.filePath(QStringLiteral("draft.dat"))));
    const QString page = dir.filePath(QStringLiteral("shots/page.png"));
    const QString dialog = dir.filePath(QStringLiteral("dialog.png"));
    // draft.dat is a file, so no folder can be made under it and writing this picture must fail
    // with "cannot write".
    const QString blocked = dir.filePath(QStringLiteral("draft.dat/x.png"));  // under a file
    // Each --shot is "time window=file". The shots name the main window, a dialog that is never
    // shown, an unknown window, a child of the main window that is not a widget, and a path that
    // cannot be written. page lies in a "shots" subfolder that does not exist yet.
    const auto events =
        run({QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
             QStringLiteral("2026-12-14 08:00:00"), QStringLiteral("--to"),
             QStringLiteral("2026-12-14 08:01:00"), QStringLiteral("--set"),
             QStringLiteral("08:00:01 RzPageControl1=1"), QStringLiteral("--shot"),
             QStringLiteral("08:00:01 f_speaker=") + page, QStringLiteral("--shot"),
             QStringLiteral("08:00:02 faddholiday=") + dialog, QStringLiteral("--shot"),
             QStringLiteral("08:00:03 NoSuchWindow=") + dialog, QStringLiteral("--shot"),
             QStringLiteral("08:00:04 f_speaker.C1=") + dialog, QStringLiteral("--shot"),
             QStringLiteral("08:00:05 f_speaker=") + blocked});
    std::vector<QJsonObject> shots;
    for (const auto& e : events)
        if (e.value(QStringLiteral("ev")).toString() == QLatin1String("shot")) shots.push_back(e);
    // Every --shot yields one "shot" event, in order, including those that failed.
    ASSERT_EQ(shots.size(), 5u);
    struct Case {
        QString file;
        // Cases pair each expected file with the expected error, or an empty string when a picture
        // should have been written.
        const char* error;  // empty: a picture
    };
    const Case cases[] = {{page, ""},
                          {dialog, ""},
                          {dialog, "not found"},
                          {dialog, "not a widget"},
                          {blocked, "cannot write"}};
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots[i].value(QStringLiteral("file")).toString(), cases[i].file);
        EXPECT_EQ(shots[i].value(QStringLiteral("error")).toString(),
                  QString::fromUtf8(cases[i].error));
        // Failed shots are not opened. The third case reuses dialog's path, so a file there would
        // still be the one written by the second shot.
        if (*cases[i].error) continue;
        const QImage picture(cases[i].file, "PNG");
        ASSERT_FALSE(picture.isNull());
        // The PNG has the window size reported in the event, and the bounds rule out a degenerate,
        // nearly empty image.
        EXPECT_EQ(picture.width(), shots[i].value(QStringLiteral("width")).toInt());
        EXPECT_EQ(picture.height(), shots[i].value(QStringLiteral("height")).toInt());
        EXPECT_GT(picture.width(), 100);
        EXPECT_GT(picture.height(), 50);
    }
}

// The schedulers rest between the moments their rules can change; a bell still starts at the
// same beat: the first beat of its window after a rest of an hour, and the beat of a command
// that lets the bells run again during a rest. (Times as the build before the rests gave.)
TEST(Rehearsal, BellsStartAtTheSameBeatAcrossRestsAndCommands) {
    struct Case {
        const char* name;
        QStringList commands;
        // The 上课铃 window runs from 08:00:00 to 08:00:30, so any start inside it is possible; only
        // the exact beat is checked.
        QString expected;  // the start of 上课铃 (08:00:00 – 08:00:30)
    };
    const Case cases[] = {
        {"after a rest", {}, QStringLiteral("2026-12-14 08:00:01.000")},
        {"run again during a rest",
         {QStringLiteral("--do"), QStringLiteral("07:00:00 ToolButton2"), QStringLiteral("--do"),
          QStringLiteral("07:00:01 ToolButton5"), QStringLiteral("--do"),
          QStringLiteral("08:00:13 ToolButton5")},
         QStringLiteral("2026-12-14 08:00:13.000")},
    };
    // Each case gets its own folder and database copy, so the first run cannot change what the
    // second one reads.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                                dir.filePath(QStringLiteral("draft.dat"))));
        // The run starts at 06:59 and gives the schedulers an hour without bells before the 08:00
        // window. In the second case the last ToolButton5 press is at 08:00:13, the beat where the
        // bell is expected to start.
        const auto events =
            run(QStringList{QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
                            QStringLiteral("2026-12-14 06:59:00"), QStringLiteral("--to"),
                            QStringLiteral("2026-12-14 08:01:00")} +
                c.commands);
        QStringList starts;
        for (const auto& e : events)
            if (e.value(QStringLiteral("ev")).toString() == QLatin1String("bell.start") &&
                e.value(QStringLiteral("name")).toString() == QStringLiteral("上课铃"))
                starts << e.value(QStringLiteral("t")).toString();
        // Exactly one start per case: a second start, or none, fails as well as a wrong beat.
        EXPECT_EQ(starts, QStringList{c.expected}) << c.name;
    }
}
