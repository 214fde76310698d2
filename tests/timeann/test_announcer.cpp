// The telltime timer and saytime on the virtual clock: chime first, the spoken time 1300 ms
// later, each switched-on time once in its second, nothing for times that are off.
#include "timeannfixture.h"

#include <QHeaderView>
#include <QTableView>

using timeann::TellTimeGrid;
using Events = std::vector<std::pair<QString, QString>>;

namespace {

// Builds a time of day on one fixed day, so every timestamp in these tests compares on the same
// date.
QDateTime at(const char* hms) {
    return QDateTime(QDate(2026, 12, 14), QTime::fromString(QString::fromLatin1(hms), "hh:mm:ss"));
}

// The grid holds one row per half hour. Row n is n × 30 minutes: row 17 is 510 minutes, 08:30, and
// row 47 is 23:30. A switched-on row shows "√" in the play column; a row switched off shows
// nothing.
TEST_F(TimeAnnTest, GridHoldsTheTableAsTextWithTheSwitchAsATick) {
    switchRow(QStringLiteral("08:30:00"), true);
    TellTimeGrid& grid = announcer().grid();
    ASSERT_EQ(grid.dataRows(), 48);
    EXPECT_EQ(grid.cell(0, TellTimeGrid::ColNo), QStringLiteral("1"));
    EXPECT_EQ(grid.cell(0, TellTimeGrid::ColTime), QStringLiteral("00:00:00"));
    EXPECT_EQ(grid.cell(17, TellTimeGrid::ColNo), QStringLiteral("18"));
    // The grid text has a space before the time. The spoken text in the later tests has none, and
    // adds "正" on the full hour.
    EXPECT_EQ(grid.cell(17, TellTimeGrid::ColText), QStringLiteral("现在是北京时间 08:30"));
    EXPECT_EQ(grid.cell(17, TellTimeGrid::ColPlay), QStringLiteral("√"));
    EXPECT_EQ(grid.cell(16, TellTimeGrid::ColPlay), QString());
    EXPECT_EQ(grid.cell(47, TellTimeGrid::ColTime), QStringLiteral("23:30:00"));
}

// Five titles are checked but the engine column is hidden. The play column is neither editable nor
// checkable, so the switch can only change through the "修改" action N64.
TEST_F(TimeAnnTest, ViewShowsTheFourVisibleColumnsReadOnly) {
    QTableView view;
    timeann::TimeAnnouncer a(services, dm->Q_telltime(), &view);
    const QStringList titles{"No", "时间", "播放内容", "语音引擎", "播放"};
    for (int c = 0; c < TellTimeGrid::ColumnCount; ++c) {
        EXPECT_EQ(view.model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_EQ(view.isColumnHidden(c), c == TellTimeGrid::ColEngine);
    }
    a.getsgrid3data();
    EXPECT_EQ(view.model()->rowCount(), 48);
    EXPECT_FALSE(view.model()->flags(view.model()->index(0, TellTimeGrid::ColPlay)) &
                 (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    ASSERT_EQ(view.actions().size(), 1);
    EXPECT_EQ(view.actions()[0]->objectName(), QStringLiteral("N64"));
    EXPECT_EQ(view.actions()[0]->text(), QStringLiteral("修改"));
}

TEST_F(TimeAnnTest, SwitchedOnTimesChimeThenSpeakAfter1300msOncePerSecond) {
    switchRow(QStringLiteral("08:00:00"), true);
    switchRow(QStringLiteral("08:30:00"), true);
    announcer();
    // Running the virtual clock to 08:31 passes both switched-on times. waitUntilDone then lets
    // the engine finish the speech it queued.
    clock.runUntil(at("08:31:00"));
    ASSERT_TRUE(speech->waitUntilDone(30000));

    // The 200 ms tick catches each time within its second (its phase moves after a wait);
    // the spoken time follows its chime by exactly 1300 ms.
    const auto chimes = trace.events(QStringLiteral("chime"));
    const auto announced = trace.events(QStringLiteral("announce"));
    ASSERT_EQ(chimes.size(), 2u);
    ASSERT_EQ(announced.size(), 2u);
    const QString expected[] = {"现在是北京时间08:00正", "现在是北京时间08:30"};
    const char* seconds[] = {"08:00:00", "08:30:00"};
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
    for (int i = 0; i < 2; ++i) {
        const QDateTime chime = QDateTime::fromString(chimes[i]["t"].toString(), format);
        const QDateTime spokenAt = QDateTime::fromString(announced[i]["t"].toString(), format);
        EXPECT_EQ(chime.toString("hh:mm:ss"), QLatin1String(seconds[i]));
        EXPECT_EQ(chime.msecsTo(spokenAt), 1300);
        EXPECT_EQ(announced[i]["text"].toString(), expected[i]);
        // The engine got the text at the moment of the announcement.
        EXPECT_EQ(spoken->requestTicks().at(size_t(i)), at("07:59:58").msecsTo(spokenAt));
    }
    const auto said = spoken->utterances();
    ASSERT_EQ(said.size(), 2u);
    // Each utterance must hold more than one second of samples, so the text was really
    // synthesized.
    for (const auto& u : said) EXPECT_GT(u.samples.size(), size_t(platform::kSpeechSampleRate));
    EXPECT_TRUE(trace.events(QStringLiteral("chime.fail")).empty());
}

// With every row off, no chime, announcement or engine request happens, even past 08:00.
TEST_F(TimeAnnTest, NothingIsAnnouncedWhenEveryTimeIsOff) {
    announcer();
    clock.runUntil(at("08:00:05"));
    EXPECT_TRUE(trace.events(QStringLiteral("chime")).empty());
    EXPECT_TRUE(trace.events(QStringLiteral("announce")).empty());
    EXPECT_TRUE(spoken->requestTicks().empty());
}

// voiceIndex is asked at 08:00:01.300, as the spoken time is due, and before the text reaches the
// engine. The engine therefore speaks with voice 1.
TEST_F(TimeAnnTest, ChoosersVoiceIsSelectedBeforeSpeaking) {
    ASSERT_GE(speech->voices().size(), 2u);
    switchRow(QStringLiteral("08:00:00"), true);
    QDateTime askedAt;
    announcer().voiceIndex = [&] {
        askedAt = clock.now();
        EXPECT_TRUE(spoken->requestTicks().empty());  // selected before the text is queued
        return 1;
    };
    clock.runUntil(at("08:00:02"));
    EXPECT_EQ(askedAt, at("08:00:00").addMSecs(1300));
    EXPECT_EQ(speech->voiceIndex(), 1);
    EXPECT_EQ(events(QStringLiteral("announce")).size(), 1u);
}

// Ways a tick could reach the same second again; each must leave one announcement.
struct RepeatCase {
    const char* name;
    std::function<void(TimeAnnTest&, timeann::TimeAnnouncer&, platform::VirtualClock&)> during;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.name;
}

class RepeatTest : public TimeAnnTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatTest, ASecondIsAnnouncedAtMostOnce) {
    switchRow(QStringLiteral("08:00:00"), true);
    timeann::TimeAnnouncer& a = announcer();
    GetParam().during(*this, a, clock);
    clock.runUntil(at("08:00:10"));
    EXPECT_EQ(events(QStringLiteral("chime")).size(), 1u);
    EXPECT_EQ(events(QStringLiteral("announce")),
              (Events{{"08:00:01.300", "现在是北京时间08:00正"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, RepeatTest,
    ::testing::Values(
        RepeatCase{"TicksOnly", [](auto&, auto&, auto&) {}},
        // Something in the event loop calls the handler while the wait runs.
        RepeatCase{"HandlerCalledDuringTheWait",
                   [](auto&, timeann::TimeAnnouncer& a, platform::VirtualClock& c) {
                       // The extra handler call lands 2500 ms into the run, inside the 1300 ms
                       // wait after the chime. It must not start a second announcement.
                       platform::Timer::singleShot(c, 2500, &a, [&a] { a.telltimeTimer(); });
                   }},
        // The wall clock is set back into the announced second after the announcement.
        RepeatCase{"ClockSetBackIntoTheSecond",
                   [](auto&, timeann::TimeAnnouncer& a, platform::VirtualClock& c) {
                       // At 4000 ms the wall time jumps to 07:59:59.900, so the ticks pass
                       // 08:00:00 a second time. The second already announced must not be
                       // announced again.
                       platform::Timer::singleShot(
                           c, 4000, &a, [&c] { c.setWallTime(at("08:00:00").addMSecs(-100)); });
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeAnnTest, ADialogOpenDuringTheWaitDoesNotHoldTheSpokenTimeBack) {
    switchRow(QStringLiteral("08:00:00"), true);
    timeann::TimeAnnouncer& a = announcer();
    // Half a second after the chime a user opens a modal dialog and keeps it open for ten
    // seconds: its event loop runs nested in whatever was running.
    platform::Timer::singleShot(clock, int(clock.now().msecsTo(at("08:00:00")) + 500), &a,
                                [this] { clock.advance(10000); });
    clock.runUntil(at("08:00:20"));
    // The 1300 ms timer fires inside that nested advance, so the time is still spoken at
    // 08:00:01.300, not after the dialog closes.
    EXPECT_EQ(events(QStringLiteral("announce")),
              (Events{{"08:00:01.300", "现在是北京时间08:00正"}}));
}

TEST_F(TimeAnnTest, TwoRowsWithTheSameTimeAreAnnouncedOneAfterTheOther) {
    announcer();
    // Three rows share 08:00 and the third is off. The second chime comes at 08:00:01.300,
    // together with the first announcement, and its own announcement follows 1300 ms later, at
    // 08:00:02.600.
    replaceRows({{1, "08:00:00", true}, {2, "08:00:00", true}, {3, "08:00:00", false}});
    clock.runUntil(at("08:00:10"));
    EXPECT_EQ(events(QStringLiteral("chime")),
              (Events{{"08:00:00.000", ""}, {"08:00:01.300", ""}}));
    EXPECT_EQ(events(QStringLiteral("announce")),
              (Events{{"08:00:01.300", "现在是北京时间08:00正"},
                      {"08:00:02.600", "现在是北京时间08:00正"}}));
}

TEST_F(TimeAnnTest, AnIdWithoutAGridRowAnnouncesNothing) {
    announcer();
    replaceRows({{7, "08:30:00", true}});
    // saytime looks rows up by their id, not by their position. After the replacement only id 7
    // exists, so 0, 1, 8, 48 and -1 do nothing.
    for (int id : {0, 1, 8, 48, -1}) announcer().saytime(id);
    EXPECT_TRUE(trace.events(QStringLiteral("chime")).empty());
    announcer().saytime(7);
    EXPECT_TRUE(events(QStringLiteral("announce")).empty());  // nothing waits for the chime
    // The spoken text comes only kSpeechDelayMs after the saytime call.
    clock.advance(timeann::TimeAnnouncer::kSpeechDelayMs);
    EXPECT_EQ(events(QStringLiteral("announce")).size(), 1u);
    EXPECT_EQ(events(QStringLiteral("announce"))[0].second, QStringLiteral("现在是北京时间08:30"));
}

TEST_F(TimeAnnTest, ChimeFailureIsReportedAndTheTimeIsStillSpoken) {
    // With no audio device the chime cannot play. It is traced once as chime.fail, and the
    // announcement still follows on time.
    services.audio = nullptr;
    switchRow(QStringLiteral("08:00:00"), true);
    announcer();
    clock.runUntil(at("08:00:02"));
    EXPECT_TRUE(events(QStringLiteral("chime")).empty());
    EXPECT_EQ(trace.events(QStringLiteral("chime.fail")).size(), 1u);
    EXPECT_EQ(events(QStringLiteral("announce")).size(), 1u);
}

}  // namespace
