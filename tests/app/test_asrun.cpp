// The as-run log in the whole program: what a rehearsal writes, old logs going at the change
// of date, a log that cannot be written, and the viewer 播出记录.
#include "appfixture.h"
#include "tests/support/files.h"

#include "platform/trace/asrunlog.h"
#include "sim/options.h"
#include "sim/rehearsal.h"
#include "speaker/app/mainwindow.h"
#include "speaker/log/asrunrows.h"
#include "speaker/log/asruntable.h"
#include "speaker/log/fasrunlog.h"
#include "tests/support/signalwait.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>

namespace {
using testsupport::writeFile;
}  // namespace

// Runs the rehearsal directly, with no windows: the staged database is copied into a temporary
// folder and the sound folders are linked, and the events the rehearsal emits are compared with
// what the as-run log wrote for each date.
TEST(AsRunLogRehearsed, TheLogOfARehearsedMorningHoldsExactlyTheTracesEvents) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                            dir.filePath(QStringLiteral("draft.dat"))));
    // QFile::link makes symbolic links, so the sound folders are shared with the program folder,
    // not copied.
    for (const char* sounds : {"bells", "music", "mp3files"})
        QFile::link(QStringLiteral(SPEAKER_PROGRAM_DIR "/") + QLatin1String(sounds),
                    dir.filePath(QLatin1String(sounds)));
    QString error;
    // Across midnight into a school morning: two files, bells, readings, announcements.
    const auto options =
        sim::parseOptions({QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
                           QStringLiteral("2026-12-14 23:50:00"), QStringLiteral("--to"),
                           QStringLiteral("2026-12-15 09:00:00"), QStringLiteral("--log")},
                          &error);
    ASSERT_TRUE(options) << error.toStdString();
    std::vector<QJsonObject> events;
    ASSERT_EQ(sim::rehearse(*options, [&](const QJsonObject& e) { events.push_back(e); }), 0);
    ASSERT_GT(events.size(), 10u);
    const QString logs = dir.filePath(QStringLiteral("logs"));
    // Starts at -1 so that the check below proves readAsRunLog actually set the count of skipped
    // lines.
    int skipped = -1;
    auto logged = platform::readAsRunLog(platform::logFileOf(logs, QDate(2026, 12, 14)), &skipped);
    EXPECT_EQ(skipped, 0);
    const auto second = platform::readAsRunLog(platform::logFileOf(logs, QDate(2026, 12, 15)));
    EXPECT_FALSE(logged.empty());
    EXPECT_FALSE(second.empty());
    // The run crosses midnight, so the 14th's file followed by the 15th's must give every event in
    // the order the trace emitted them.
    logged.insert(logged.end(), second.begin(), second.end());
    EXPECT_EQ(logged, events);
    QStringList names;
    for (const auto& e : second) names << e.value(QStringLiteral("ev")).toString();
    EXPECT_TRUE(names.contains(QStringLiteral("bell.start"))) << names.join(' ').toStdString();
    // Exactly two files: one per date touched, and nothing else in the folder.
    EXPECT_EQ(QDir(logs).entryList(QDir::Files).size(), 2);
}

class AsRunAppTest : public AppTest {
protected:
    // Starts at 23:58:30, so the change of date is 90 seconds of virtual time away.
    AsRunAppTest() : AppTest(QDateTime(QDate(2026, 12, 14), QTime(23, 58, 30))) {}
    QString logs() const { return dir.filePath(QStringLiteral("logs")); }
};

TEST_F(AsRunAppTest, OldLogsGoAtTheChangeOfDate) {
    installDatabase();
    const QStringList days{QStringLiteral("2026-06-17.jsonl"), QStringLiteral("2026-06-18.jsonl"),
                           QStringLiteral("2026-12-05.jsonl")};
    for (const QString& day : days) writeFile(logs() + QLatin1Char('/') + day, "{}\n");
    writeFile(logs() + QStringLiteral("/readme.txt"), "kept\n");
    auto left = [this] {
        // Waits for the pool before every listing, so the check sees the removal finished and not
        // a race.
        QThreadPool::globalInstance()->waitForDone();  // the removal runs on a pool thread
        return QDir(logs()).entryList(QDir::Files, QDir::Name);
    };
    start();
    // On the 14th the oldest is exactly 180 days old: kept.
    EXPECT_EQ(left(), QStringList(days) << QStringLiteral("readme.txt"));
    clock.runUntil(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 30)));
    // On the 15th the file of 06-17 is 181 days old and goes, while 06-18 is exactly 180 days old
    // and stays; readme.txt is not a dated log and is left alone.
    EXPECT_EQ(left(), (QStringList{days[1], days[2], QStringLiteral("readme.txt")}));
    // The preference is read at each change of date.
    writeIni(readIni() + QStringLiteral("\n[System]\nLogDays=10\n"));
    clock.runUntil(QDateTime(QDate(2026, 12, 16), QTime(0, 0, 30)));
    // With LogDays=10 the next change of date also removes 12-05, which is 11 days old on the
    // 16th.
    EXPECT_EQ(left(), QStringList{QStringLiteral("readme.txt")});
}

TEST_F(AsRunAppTest, ALogThatCannotBeWrittenIsToldOnceAndWritingResumes) {
    installDatabase();
    // A plain file at the logs path makes the log folder impossible to create, so every append
    // fails.
    writeFile(logs(), "a file where the folder should be");
    platform::AsRunLog log(logs());
    services.asRunLog = &log;
    trace.addSink([&log](const QJsonObject& e) { log.append(e); });
    auto& w = start();
    clock.runUntil(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 0)));
    // Many events fail to write before 23:59, yet only one log.fail is recorded.
    EXPECT_EQ(trace.events(QStringLiteral("log.fail")).size(), 1u);
    EXPECT_TRUE(w.f_speaker->statusText(3).startsWith(QStringLiteral("播出记录无法写入")));
    ASSERT_TRUE(QFile::remove(logs()));
    // Removing the blocking file lets the event of the date change be written; that recovery adds
    // one log.resume, and no second log.fail.
    clock.runUntil(QDateTime(QDate(2026, 12, 15), QTime(0, 1, 0)));  // the date change records
    EXPECT_EQ(trace.events(QStringLiteral("log.fail")).size(), 1u);
    EXPECT_EQ(trace.events(QStringLiteral("log.resume")).size(), 1u);
    const auto written = platform::readAsRunLog(log.fileOf(QDate(2026, 12, 15)));
    QStringList names;
    for (const auto& e : written) names << e.value(QStringLiteral("ev")).toString();
    EXPECT_TRUE(names.contains(QStringLiteral("datechange"))) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("log.resume")));
}

TEST_F(AsRunAppTest, TheViewerShowsADayInChineseWithFiltersSearchFailuresAndExport) {
    installDatabase();
    // The last line is cut off mid-object, so it cannot be read; the summary later reports it as
    // skipped, and 13 lines give 12 records.
    writeFile(logs() + QStringLiteral("/2026-12-14.jsonl"),
              R"({"t":"2026-12-14 07:00:00.000","ev":"start","folder":"/x"}
{"t":"2026-12-14 08:00:00.000","ev":"bell.start","row":1,"name":"上课","file":"/x/bells/shangke.wav","mode":"单曲","volume":90}
{"t":"2026-12-14 08:00:20.000","ev":"bell.stop","row":1,"name":"上课","reason":"window"}
{"t":"2026-12-14 08:05:00.000","ev":"bell.fail","row":2,"name":"眼保健操","file":"/x/bells/yan.mp3","reason":"missing"}
{"t":"2026-12-14 08:10:00.000","ev":"plan.start","id":3,"title":"营业准备词","reading":1}
{"t":"2026-12-14 08:10:00.100","ev":"reading.start","mode":"editor"}
{"t":"2026-12-14 08:10:00.200","ev":"speech.segment","text":"各位顾客，早上好，欢迎光临本店","voice":"v","rate":0,"volume":90,"pause":0}
{"t":"2026-12-14 08:10:09.000","ev":"reading.end","completed":true}
{"t":"2026-12-14 08:10:10.000","ev":"plan.complete","id":3,"title":"营业准备词","reason":"readings"}
{"t":"2026-12-14 08:30:00.000","ev":"chime"}
{"t":"2026-12-14 08:30:01.300","ev":"announce","text":"现在时刻八点三十分"}
{"t":"2026-12-14 08:31:00.000","ev":"message","kind":"warning","caption":"Warning","text":"文件不存在","answer":"none","modal":false}
{"t":"2026-12-14 08:32:00.000","ev":"bgm.p)");
    auto& w = start();
    auto* action = w.f_speaker->findChild<QAction*>(QStringLiteral("N_asrunlog"));
    ASSERT_TRUE(action);
    auto* viewer = w.f_speaker->findChild<asrun::Fasrunlog*>(QStringLiteral("Fasrunlog"));
    ASSERT_TRUE(viewer);
    // Triggers the menu action and waits up to 5000 ms for the viewer's loaded signal; the viewer
    // opens on the clock's date.
    ASSERT_TRUE(waitForSignal(viewer, &asrun::Fasrunlog::loaded, 5000, [&] { action->trigger(); }));
    EXPECT_EQ(viewer->DateEdit1->date(), QDate(2026, 12, 14));
    const asrun::AsRunModel& model = viewer->table->model();
    auto cell = [&](int r, int c) { return model.index(r, c).data().toString(); };
    // start, bell start and stop, the failure, plan start, reading, plan end, chime, announce,
    // message; the segment and the reading's end have no row; the cut line is skipped.
    ASSERT_EQ(model.rowCount(), 10);
    EXPECT_EQ(cell(1, 0), QStringLiteral("08:00:00"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("铃声"));
    // A bell row shows its row number and name, with the file's name but not its folder.
    EXPECT_EQ(cell(1, 2), QStringLiteral("1. 上课（shangke.wav）"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("时段结束"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("失败"));
    EXPECT_EQ(cell(3, 3), QStringLiteral("文件不存在"));
    // Only the failure's cell is coloured red; an ordinary row carries no foreground at all.
    EXPECT_EQ(model.index(3, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(model.index(1, 2).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(cell(4, 2), QStringLiteral("营业准备词"));
    // The reading row shows the text of its speech segment.
    EXPECT_EQ(cell(5, 2), QStringLiteral("各位顾客，早上好，欢迎光临本店"));
    EXPECT_EQ(cell(8, 1), QStringLiteral("报时"));
    EXPECT_EQ(cell(9, 1), QStringLiteral("消息"));
    // Three bell events still count as one 铃声, the bell's start; the failure is counted on its
    // own.
    EXPECT_EQ(
        viewer->table->lb_summary->text(),
        QStringLiteral(
            "共 12 条记录：铃声 1 次，朗读 1 次，报时 1 次，失败 1 次；1 行无法读取，已跳过"));

    viewer->table->cb_kind->setCurrentText(QStringLiteral("失败"));
    ASSERT_EQ(model.rowCount(), 1);
    // Filtering to 失败 leaves only the failure, shown with its own row number 2 and the file's
    // name.
    EXPECT_EQ(cell(0, 2), QStringLiteral("2. 眼保健操（yan.mp3）"));
    // The kind filter is reset first, so the search for 营业 is not combined with 失败.
    viewer->table->cb_kind->setCurrentIndex(0);
    viewer->table->ed_search->setText(QStringLiteral("营业"));
    EXPECT_EQ(model.rowCount(), 2);

    const QString xlsx = dir.filePath(QStringLiteral("out.xlsx"));
    // The prompter answers the save dialog with this path; the file then starts with the zip
    // signature PK, as an xlsx is a zip archive.
    prompter.queueSaveFile(xlsx);
    viewer->btn_export->click();
    QFile f(xlsx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(2) == "PK");  // a zip: the spreadsheet
    // The proposed save name carries the viewed date.
    EXPECT_EQ(prompter.proposedSaveName(), QStringLiteral("播出记录2026-12-14.xlsx"));

    // Another date without a log says so.
    ASSERT_TRUE(waitForSignal(viewer, &asrun::Fasrunlog::loaded, 5000,
                              [&] { viewer->DateEdit1->setDate(QDate(2026, 12, 13)); }));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(viewer->table->lb_summary->text(), QStringLiteral("这一天没有播出记录"));
}

// The viewer says in Chinese what the log records in words of the program: captions, answers,
// the recorder's results and seconds.
TEST(AsRunRows, RecordedWordsAndSecondsReadInChinese) {
    // Each case is one event's JSON and the expected what and result columns of its single row.
    struct Case {
        const char* event;
        const char* what;
        const char* result;
    };
    // Known captions get Chinese prefixes, and an unknown caption such as 退出 stays as it is. The
    // answers no, ok and yes read 否, 确定 and 是, and none leaves the result empty. Seconds are
    // rounded to one decimal, so 5.781 becomes 5.8.
    const Case cases[] = {
        {R"({"ev":"message","caption":"Confirm","text":"文章已被修改，要保存吗？","answer":"no"})",
         "确认：文章已被修改，要保存吗？", "否"},
        {R"({"ev":"message","caption":"Information","text":"密码修改成功!","answer":"ok"})",
         "提示：密码修改成功!", "确定"},
        {R"({"ev":"message","caption":"Warning","text":"文件不存在","answer":"none"})",
         "警告：文件不存在", ""},
        {R"({"ev":"message","caption":"退出","text":"x","answer":"yes"})", "退出：x", "是"},
        {R"({"ev":"record.stop","seconds":5.78108843537415})", "5.8 秒", "停止录音"},
        {R"({"ev":"record.save","file":"/x/rec.mp3","status":"ok"})", "rec.mp3", "已保存"},
        {R"({"ev":"record.save","file":"/x/rec.wav","status":"disk"})", "rec.wav",
         "保存失败（磁盘）"},
        {R"({"ev":"clock.jump","seconds":3600})", "系统时间调整", "3600 秒"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Each event is described on its own, as a one-element list with nullptr as the second
        // argument; exactly one row must come back.
        const auto rows =
            asrun::describe({QJsonDocument::fromJson(QByteArray(c.event)).object()}, nullptr);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].what, QString::fromUtf8(c.what));
        EXPECT_EQ(rows[0].result, QString::fromUtf8(c.result));
    }
}
