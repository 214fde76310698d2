/*
 * Sets up a bell scheduler to test against, with a temporary directory, a virtual clock, a
 * scripted prompter, a trace and a null audio engine. The constructor connects the services to all
 * of these. SetUp copies the staged database into the program directory, opens it, and builds the
 * playback channel and music library, which both write status text into statusPanels. A test then
 * stores timetables with addTimetable, makes tones with wav, builds the scheduler on one timetable
 * with start, and moves time with advanceTo. bellEvents and messages read back what the trace and
 * the prompter recorded.
 */
#include "bellschedfixture.h"

#include "tests/platform/audio/fixtures.h"
#include "tests/support/services.h"

#include <QFile>
#include <QJsonObject>

namespace bellschedtest {

BellSchedTest::BellSchedTest(const QDateTime& start) : clock(start) {
    // The engine is made from the clock before wireServices runs, because the services are handed
    // engine.get().
    engine = platform::makeNullAudioEngine(clock);
    testsupport::wireServices(services, dir.path(), clock, prompter, trace, engine.get());
}

BellSchedTest::~BellSchedTest() {
    // Dependants are released first, in the destructor body, before any member is destroyed: the
    // scheduler holds the channel and the library, and the library holds the channel.
    bells.reset();
    library.reset();
    channel.reset();
}

void BellSchedTest::SetUp() {
    // QFile::copy does not overwrite an existing file, so this depends on each test getting a
    // fresh fixture and therefore a fresh temporary directory.
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                            services.programFile(QStringLiteral("draft.dat"))));
    dm = core::DM::create(services.programDir, prompter);
    ASSERT_TRUE(dm);
    auto status = [this](int panel, const QString& text) {
        // Panel numbers outside 0..3 are dropped so the four-slot array is never indexed out of
        // range; panel 4 or -1 changes nothing.
        if (panel >= 0 && panel < 4) statusPanels[size_t(panel)] = text;
    };
    channel = std::make_unique<bells::PlaybackChannel>(services, bells::ChannelHooks{status, {}});
    library = std::make_unique<bells::MusicLibrary>(services, *channel, store, status);
}

namespace {
// Wraps the text in single quotes and doubles any quote inside it, so a name such as 'A' becomes
// '''A''' and stays one SQL literal.
QString sqlText(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}
}  // namespace

void BellSchedTest::addTimetable(const QString& name, const std::vector<Entry>& entries) {
    platform::Database& db = dm->conn1();
    ASSERT_TRUE(db.exec(
        QStringLiteral("INSERT INTO scheduling (scheduling) VALUES (%1)").arg(sqlText(name))));
    for (const Entry& e : entries) {
        QStringList days;
        // Seven values, Monday first, with -1 for a set day and 0 otherwise, joined by commas so
        // they fill the single %5 slot for the seven day columns.
        for (bool d : e.days) days << (d ? QStringLiteral("-1") : QStringLiteral("0"));
        // The nine-string arg fills %1..%9 in order, which leaves %10 for the second arg; the
        // volume goes in as a bare integer.
        const QString sql =
            QStringLiteral(
                "INSERT INTO sch_det (name, filepath, playtime, endtime, Monday, Tuesday, "
                "Wednesday, Thursday, Friday, Saturday, Sunday, dumpplay, playmodel, scheduling, "
                "weather, voice) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
                .arg(sqlText(e.name), sqlText(e.file), sqlText(e.start), sqlText(e.end),
                     days.join(QLatin1Char(',')),
                     e.loop ? QStringLiteral("-1") : QStringLiteral("0"), sqlText(e.model),
                     sqlText(name), sqlText(e.weather))
                .arg(e.volume);
        ASSERT_TRUE(db.exec(sql)) << sql.toStdString();
    }
}

bellschedule::BellScheduler& BellSchedTest::start(const QString& name) {
    // Each call builds a new scheduler, so a test can call start again on another or the same
    // timetable.
    bells = std::make_unique<bellschedule::BellScheduler>(
        services, *dm, *channel, *library,
        bellschedule::BellWidgets{&Comb1, nullptr,
                                  [this](int panel, const QString& text) {
                                      if (panel >= 0 && panel < 4)
                                          statusPanels[size_t(panel)] = text;
                                  }},
        bellschedule::BellState{sunnymode, bellrunning, schindex, schname, nomusicday});
    bells->confirmPassword = [] { return true; };
    // getschlist refills the selector, and the branch below compares against the index it leaves
    // selected.
    schindex = 0;
    bells->getschlist();
    const int at = Comb1.findText(name);
    EXPECT_GE(at, 0) << name.toStdString();
    // The selector's change reads the timetable and builds the grid.
    if (Comb1.currentIndex() == at)
        bells->Comb1Change();
    else
        Comb1.setCurrentIndex(at);
    EXPECT_EQ(schname, name);
    return *bells;
}

QString BellSchedTest::wav(const QString& name, double seconds, int rate) {
    const QString p = dir.filePath(name);
    // The path is returned even when writing fails; the failure is only recorded as a test
    // failure.
    EXPECT_TRUE(audiotest::writeTone(p, {seconds, rate, 1, 440.0, 0.5, 0})) << name.toStdString();
    return p;
}

void BellSchedTest::advanceTo(const QTime& t) {
    // msecsTo measures within the same day; from 07:59:00, advanceTo(08:00:00.900) advances 60900
    // ms.
    clock.advance(clock.now().time().msecsTo(t));
}

std::vector<Seen> BellSchedTest::bellEvents() const {
    std::vector<Seen> seen;
    for (const QJsonObject& e : trace.events()) {
        const QString ev = e.value(QStringLiteral("ev")).toString();
        if (!ev.startsWith(QStringLiteral("bell."))) continue;
        // mid(11) drops the date and separator in front of the time of day. A missing row reads as
        // 0 and a missing reason as an empty string.
        seen.push_back({ev, e.value(QStringLiteral("t")).toString().mid(11),
                        e.value(QStringLiteral("row")).toInt(),
                        e.value(QStringLiteral("reason")).toString()});
    }
    return seen;
}

QStringList BellSchedTest::messages() const {
    QStringList texts;
    for (const platform::MessageBox& box : prompter.shown()) texts << box.text;
    return texts;
}

}  // namespace bellschedtest
