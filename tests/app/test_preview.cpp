// The day preview: a hand-made day lists exactly its conflicts, the live folder is never
// written, and a child that fails is told clearly.
#include "appfixture.h"

#include "platform/store/database.h"
#include "platform/store/statement.h"
#include "speaker/app/mainwindow.h"
#include "speaker/core/dm.h"
#include "speaker/log/fpreview.h"
#include "tests/platform/audio/fixtures.h"
#include "tests/support/signalwait.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <map>
#include <thread>

namespace {

// Every file under `root` (links not followed) with a digest of its bytes.
std::map<QString, QByteArray> snapshot(const QString& root) {
    // Hidden and system files count too. Each key is the path relative to `root`, so two snapshots
    // of the same folder compare entry by entry. A file that cannot be opened gets a fixed marker
    // instead of a SHA-1 digest, so it is still listed.
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray digest = "unreadable";
        if (f.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
        out[QDir(root).relativeFilePath(path)] = digest;
    }
    return out;
}

}  // namespace

// Fixture for the day preview. The clock is fixed at 2026-12-14 20:00, so the preview's default
// day is 2026-12-15. The preview's child is the built simulator unless a test changes
// services.simProgram.
class PreviewTest : public AppTest {
protected:
    PreviewTest() : AppTest(QDateTime(QDate(2026, 12, 14), QTime(20, 0, 0))) {
        services.simProgram = QStringLiteral(SPEAKER_SIM_PROGRAM);
    }

    // The helper writes straight into the program's draft.dat, using the password derived from the
    // file's connection string. A failed ASSERT here returns only from this helper, not from the
    // calling test.
    void sql(const QString& text) {
        const QString path = services.programFile(QStringLiteral("draft.dat"));
        platform::Database db;
        ASSERT_TRUE(db.open(path, core::DM::databasePassword(core::DM::connectionString(path))));
        ASSERT_TRUE(db.exec(text)) << db.errorText().toStdString();
    }
    // Adds a timetable bell for every weekday (-1 in each day column). `loop` becomes dumpplay: -1
    // when looping, 0 when not.
    void entry(const QString& name, const QString& file, const QString& start, const QString& end,
               bool loop) {
        sql(QStringLiteral("insert into sch_det (name, filepath, playtime, endtime, Monday, "
                           "Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday, dumpplay, "
                           "playmodel, scheduling, weather, voice) values ('%1', '%2', '%3', "
                           "'%4', -1,-1,-1,-1,-1,-1,-1, %5, '单曲播放', 'T', '全天侯', 80)")
                .arg(name, file, start, end, loop ? QStringLiteral("-1") : QStringLiteral("0")));
    }
    // Adds a plan for every weekday. `times` goes to txttimes and `text` to textfileid. `music`
    // sets both playmusic and musicended to -1, or both to 0.
    void plan(int id, const QString& start, const QString& end, int times, int text, bool music) {
        sql(QStringLiteral(
                "insert into draft (id, playtime, endtime, Monday, Tuesday, Wednesday, Thursday, "
                "Friday, Saturday, Sunday, txtplay, isstop, dumpplay, stoptime, txttimes, "
                "ttsvolume, musicvolume, rate, speaker, playmusic, musicended, textfileid) "
                "values (%1, '%2', '%3', -1,-1,-1,-1,-1,-1,-1, -1, -1, 0, 0, %4, 95, 8, 0, '', "
                "%5, %5, %6)")
                .arg(id)
                .arg(start, end)
                .arg(times)
                .arg(music ? QStringLiteral("-1") : QStringLiteral("0"))
                .arg(text));
    }

    // Opens the preview from the menu, rehearses `day` and returns the conflict lines.
    QStringList preview(const QDate& day) {
        // The preview is opened the way a user opens it, through the N_preview action, and found
        // by its object name.
        auto* w = windows->f_speaker.get();
        w->findChild<QAction*>(QStringLiteral("N_preview"))->trigger();
        auto* p = w->findChild<asrun::Fpreview*>(QStringLiteral("Fpreview"));
        EXPECT_TRUE(p && p->isVisible());
        if (!p) return {};
        EXPECT_EQ(p->DateEdit1->date(), QDate(2026, 12, 15));  // tomorrow
        p->DateEdit1->setDate(day);
        // The click is inside the wait's start step, after the wait is listening, so a run that
        // finishes at once still delivers `finished`. The wait allows up to 180 s.
        EXPECT_TRUE(waitForSignal(p, &asrun::Fpreview::finished, 180000, [p] {
            p->btn_start->click();
            EXPECT_TRUE(p->running());
        }));
        // The status text is kept in `state` so the tests can check the count or the failure
        // message after the dialog has finished.
        state = p->lb_state->text();
        QStringList lines;
        for (int i = 0; i < p->lst_conflicts->count(); ++i)
            lines << p->lst_conflicts->item(i)->text();
        return lines;
    }

    // The status label's text from the last preview() call.
    QString state;
};

TEST_F(PreviewTest, AHandMadeDayListsExactlyItsConflictsAndTheLiveFolderStaysAsItWas) {
    installDatabase();
    QString longText;  // about 30 s of speech
    for (int i = 0; i < 6; ++i)
        longText += QStringLiteral("各位顾客，欢迎光临本店，今天的营业时间到晚上九点。");
    // The day is built from empty tables: scheduling 'T', a short text (1) and a long text (2),
    // and a holiday on 2026-12-16.
    sql(QStringLiteral("delete from draft; delete from holiday; delete from textfile; "
                       "delete from sch_det; delete from scheduling; "
                       "insert into scheduling (id, scheduling) values (1, 'T'); "
                       "insert into textfile (ID, title, content) values (1, '短通知', '通知。'); "
                       "insert into textfile (ID, title, content) values (2, '长通知', '%1'); "
                       "insert into holiday (\"date\", txt, mp3, remark) values "
                       "('2026-12-16 00:00:00', -1, -1, '假日')")
            .arg(longText));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bells")));
    ASSERT_TRUE(audiotest::writeTone(dir.filePath(QStringLiteral("bells/tone.wav")),
                                     {20, 8000, 1, 440.0, 0.5, 0}));
    ASSERT_TRUE(audiotest::writeTone(dir.filePath(QStringLiteral("bells/short.wav")),
                                     {5, 8000, 1, 660.0, 0.5, 0}));
    // The mp3 tracks of the program folder are copied into the test folder, so the live folder
    // holds them too.
    const QDir tracks(QStringLiteral(SPEAKER_PROGRAM_DIR "/mp3files"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mp3files")));
    for (const QString& name : tracks.entryList({QStringLiteral("*.mp3")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(tracks.filePath(name), dir.filePath("mp3files/" + name)));
    // Plan 1 reads three times from 08:00 and holds the reading past plan 2's whole window.
    plan(1, QStringLiteral("08:00:00"), QStringLiteral("08:10:00"), 3, 2, false);
    plan(2, QStringLiteral("08:00:30"), QStringLiteral("08:01:00"), 1, 1, false);
    // Plan 3's window ends in the middle of its reading.
    plan(3, QStringLiteral("09:00:00"), QStringLiteral("09:00:10"), 1, 2, false);
    // Plan 4 reads over background music; a bell starts under it.
    plan(4, QStringLiteral("12:00:00"), QStringLiteral("12:05:00"), 1, 2, true);
    entry(QStringLiteral("午间铃"), QStringLiteral("bells/short.wav"), QStringLiteral("12:00:10"),
          QStringLiteral("12:00:20"), false);
    // A looping bell replaced by another bell; a bell whose file is missing.
    entry(QStringLiteral("课间音乐"), QStringLiteral("bells/tone.wav"), QStringLiteral("10:00:00"),
          QStringLiteral("10:05:00"), true);
    entry(QStringLiteral("上课铃"), QStringLiteral("bells/short.wav"), QStringLiteral("10:01:00"),
          QStringLiteral("10:01:30"), false);
    entry(QStringLiteral("眼保健操"), QStringLiteral("bells/missing.wav"),
          QStringLiteral("11:00:00"), QStringLiteral("11:01:00"), false);
    start();
    settleLoudness();  // the day's files are measured once, at start
    // The baseline is taken after start() and settleLoudness(), so files the program writes while
    // starting are already in it. Any later difference comes from the previews.
    const auto before = snapshot(dir.path());

    const QStringList day = preview(QDate(2026, 12, 15));
    // On a wrong count, the failure message shows every line and the status text.
    ASSERT_EQ(day.size(), 5) << day.join('\n').toStdString() << state.toStdString();
    // A line matches only when it has `type` followed by a full-width colon and also contains
    // every name. For example, a line for "计划 2" is not a match for the "未朗读" check unless it also
    // names "计划 1".
    auto has = [&day](const QString& type, const QStringList& names) {
        for (const QString& line : day) {
            if (!line.contains(type + QStringLiteral("："))) continue;
            bool all = true;
            for (const QString& n : names) all = all && line.contains(n);
            if (all) return true;
        }
        return false;
    };
    EXPECT_TRUE(
        has(QStringLiteral("未朗读"), {QStringLiteral("计划 2"), QStringLiteral("计划 1")}));
    EXPECT_TRUE(has(QStringLiteral("朗读被截断"), {QStringLiteral("计划 3")}));
    EXPECT_TRUE(
        has(QStringLiteral("铃声被替换"), {QStringLiteral("课间音乐"), QStringLiteral("上课铃")}));
    EXPECT_TRUE(has(QStringLiteral("文件问题"),
                    {QStringLiteral("眼保健操"), QStringLiteral("missing.wav")}));
    EXPECT_TRUE(has(QStringLiteral("背景音乐被打断"),
                    {QStringLiteral("计划 4"), QStringLiteral("午间铃")}));
    EXPECT_TRUE(state.contains(QStringLiteral("发现 5 处冲突")));

    // On the holiday the only line is the one about the no-broadcast date; none of the plans or
    // bells are reported.
    const QStringList holiday = preview(QDate(2026, 12, 16));
    ASSERT_EQ(holiday.size(), 1) << holiday.join('\n').toStdString();
    EXPECT_TRUE(holiday[0].contains(QStringLiteral("不播音日期：")));
    EXPECT_TRUE(holiday[0].contains(QStringLiteral("2026-12-16")));

    // Compared after both previews, so neither run may have added, removed or changed a file.
    EXPECT_EQ(snapshot(dir.path()), before);  // the live folder's files, byte for byte
}

// Three children fail in different ways: a program path that does not exist, a script that kills
// itself with SIGSEGV, and a script that exits with code 3. Each time the list stays empty and the
// status names the cause; for the exit, it shows the code, as in "出错（3）".
TEST_F(PreviewTest, AChildThatCannotRunOrFailsIsToldClearly) {
    installDatabase();
    const QString crash = dir.filePath(QStringLiteral("crash.sh"));
    const QString fail = dir.filePath(QStringLiteral("fail.sh"));
    for (const auto& [path, body] : {std::pair{crash, QByteArray("#!/bin/sh\nkill -SEGV $$\n")},
                                     std::pair{fail, QByteArray("#!/bin/sh\nexit 3\n")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        f.close();
        // Owner read, write and execute permissions, so the scripts can be started as programs.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    start();
    struct Case {
        QString program;
        QString told;
    };
    for (const Case& c :
         {Case{dir.filePath(QStringLiteral("none")), QStringLiteral("不能启动")},
          Case{crash, QStringLiteral("意外终止")}, Case{fail, QStringLiteral("出错（3）")}}) {
        // Changed after start(): the preview is expected to read the program path on each run.
        services.simProgram = c.program;
        EXPECT_TRUE(preview(QDate(2026, 12, 15)).isEmpty());
        EXPECT_TRUE(state.startsWith(QStringLiteral("预演失败"))) << state.toStdString();
        EXPECT_TRUE(state.contains(c.told)) << state.toStdString();
    }
}

// The running program may be in the middle of a write when the preview copies its database:
// the copy holds what is committed, never half a transaction.
TEST_F(PreviewTest, TheCopyOfTheDatabaseHoldsOnlyWhatIsCommitted) {
    installDatabase();
    const QString path = services.programFile(QStringLiteral("draft.dat"));
    const QString key = core::DM::databasePassword(core::DM::connectionString(path));
    // Gives -1 when the file cannot be opened or the count returns no row. Since `committed` is
    // asserted to be at least 0, a broken copy can never match it.
    auto countRows = [&key](const QString& file) {
        platform::Database db;
        if (!db.open(file, key)) return -1;
        platform::Statement count(db, QStringLiteral("select count(*) from textfile"));
        return count.step() == platform::StepResult::Row ? count.value(0).toInt() : -1;
    };
    const int committed = countRows(path);
    ASSERT_GE(committed, 0);

    // A large write under way: a tiny page cache makes it spill into the file before commit.
    platform::Database live;
    ASSERT_TRUE(live.open(path, key));
    ASSERT_TRUE(live.exec(QStringLiteral("PRAGMA cache_size=2")));
    ASSERT_TRUE(live.begin());
    // 300 rows of 2000 characters each are far more than a cache of 2 pages can hold.
    const QString row = QStringLiteral("insert into textfile (title, content) values ('t', '%1')")
                            .arg(QString(2000, QLatin1Char('x')));
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(live.exec(row));

    // The copy is made meanwhile; the writer gives up its transaction a little later.
    QTemporaryDir copy;
    std::atomic<bool> copied = false;
    bool made = false;
    // The copy is made on its own thread because the main thread must keep running events for the
    // rollback timer. `made` is read only after join(); the loop polls `copied`, which is atomic.
    std::thread maker([&] {
        QString error;
        made = asrun::makePrivateCopy(services.programDir, copy.path(), &error);
        copied = true;
    });
    QTimer::singleShot(300, [&live] { live.rollback(); });
    const QDeadlineTimer deadline(20000);
    // Events are processed in 20 ms slices for up to 20 s, until the copy is done.
    while (!copied && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    maker.join();
    EXPECT_TRUE(made);
    // The copy counts the rows that existed before the transaction began, with none of its 300
    // inserts.
    EXPECT_EQ(countRows(copy.path() + QStringLiteral("/draft.dat")), committed);
}
