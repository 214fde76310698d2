// The whole program against bad files and settings: a folder or a pipe where setinfo.ini
// should be, a pipe for draft.dat, a database without the bell table.
#include "appfixture.h"
#include "controls/ledfont.h"
#include "sim/options.h"
#include "sim/rehearsal.h"
#include "speaker/app/mainwindow.h"
#include "speaker/core/dm.h"
#include "tests/support/fifo.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

class Robust : public AppTest {
protected:
    Robust() : AppTest(QDateTime(QDate(2026, 12, 14), QTime(9, 58, 0))) {}
    QString statusPanel(int i) {
        return windows->f_speaker->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i))
            ->text();
    }
};

// A folder in place of setinfo.ini makes every write fail: the day is still rebuilt once,
// each bell starts once, and the failure is told once.
TEST_F(Robust, UnwritablePreferencesRingEachBellOnce) {
    installDatabase();
    ASSERT_TRUE(QDir().mkpath(services.iniPath()));
    QString error;
    auto options =
        sim::parseOptions({QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
                           QStringLiteral("2026-12-14 09:58:00"), QStringLiteral("--to"),
                           QStringLiteral("2026-12-14 10:20:00")},
                          &error);
    ASSERT_TRUE(options) << error.toStdString();
    std::vector<QJsonObject> events;
    ASSERT_EQ(sim::rehearse(*options, [&](const QJsonObject& e) { events.push_back(e); }), 0);
    QStringList starts;
    int dateChanges = 0, told = 0;
    for (const QJsonObject& e : events) {
        const QString ev = e.value(QStringLiteral("ev")).toString();
        if (ev == QLatin1String("bell.start"))
            starts << e.value(QStringLiteral("t")).toString().mid(11, 8) + ' ' +
                          e.value(QStringLiteral("name")).toString();
        dateChanges += ev == QLatin1String("datechange");
        told += ev == QLatin1String("prefs.problem");
    }
    // 眼保健操 is open 10:00-10:05: a rebuild every minute would start it five times.
    EXPECT_EQ(starts, (QStringList{QStringLiteral("10:00:01 眼保健操"),
                                   QStringLiteral("10:10:01 上课铃")}));
    EXPECT_EQ(dateChanges, 0);
    EXPECT_EQ(told, 1);
}

TEST_F(Robust, PipesInPlaceOfTheProgramFilesEndTheStartWithAMessage) {
    for (const char* name : {"setinfo.ini", "draft.dat"}) {
        SCOPED_TRACE(name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        prompter.clearShown();
        if (QLatin1String(name) != QLatin1String("draft.dat")) installDatabase();
        testsupport::FifoWatchdog fifo(services.programFile(QString::fromLatin1(name)));
        ASSERT_TRUE(fifo.made());
        windows = app::createWindows(services);
        EXPECT_FALSE(windows);
        EXPECT_FALSE(fifo.fired()) << "the start blocked on the pipe";
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_TRUE(prompter.shown()[0].text.contains(QString::fromLatin1(name) +
                                                      QStringLiteral(" 不是普通文件")));
    }
}

TEST_F(Robust, DatabaseWithoutTheBellTableSaysWhatIsWrong) {
    installDatabase();
    {
        platform::ScriptedPrompter quiet;
        auto dm = core::DM::create(dir.path(), quiet);
        ASSERT_TRUE(dm);
        ASSERT_TRUE(dm->conn1().exec(QStringLiteral("DROP TABLE sch_det")));
    }
    start();
    const auto& shown = prompter.shown();
    ASSERT_EQ(shown.size(), 1u) << "one box, however often the bells are re-read";
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("draft.dat")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("定时铃声")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("备份")));
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("no such table")));
    // The status bar says it in Chinese; the engine's words are only in the trace.
    EXPECT_TRUE(statusPanel(3).contains(QStringLiteral("缺少程序需要的表或字段：sch_det")))
        << statusPanel(3).toStdString();
    EXPECT_FALSE(statusPanel(3).contains(QStringLiteral("no such table")));
    const auto errors = trace.events(QStringLiteral("db.error"));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].value(QStringLiteral("detail")).toString(),
              QStringLiteral("no such table: sch_det"));
    // The program runs on: the clock ticks, the other pages work.
    clock.advance(5000);
    EXPECT_EQ(windows->f_speaker->LED3->text(), QStringLiteral("05"));
}

}  // namespace
