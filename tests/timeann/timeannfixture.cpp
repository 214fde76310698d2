/*
 * Sets up a time-announcement test on a virtual clock, with a null audio device and a speech
 * engine whose output notes the virtual tick of each queued request. The constructor builds these
 * parts and wires them into `services`. `SetUp` then copies the staged database into the temporary
 * program folder and opens the data module on it. The helpers edit the module's telltime dataset.
 * `replaceRows` refreshes the announcer's grid only if `announcer()` has already created it;
 * otherwise the announcer reads the grid the first time it is asked for.
 */
#include "timeannfixture.h"

#include "common/paths.h"
#include "tests/support/services.h"

#include <QFile>

void StampedSpeechOutput::queued(uint64_t id) {
    (void)id;
    // Takes the same mutex as `requestTicks`, so a reader never sees the vector halfway through an
    // append.
    std::lock_guard lk(mutex_);
    // The id is not kept, so the order of this vector is simply the order in which requests were
    // queued, each stamped with the virtual clock's tick.
    ticks_.push_back(clock_.tickMs());
}

std::vector<qint64> StampedSpeechOutput::requestTicks() const {
    std::lock_guard lk(mutex_);
    // Returns a copy made under the lock, so the caller can go through it while more requests
    // arrive.
    return ticks_;
}

// `clock` is declared before `trace`, `audio` and `spoken` in the header, so it already holds the
// start time when they are built from it.
TimeAnnTest::TimeAnnTest(const QDateTime& start) : clock(start) {
    audio = platform::makeNullAudioEngine(clock);
    spoken = std::make_shared<StampedSpeechOutput>(clock);
    // The engine shares ownership of `spoken`, and the fixture keeps its own pointer to read the
    // stamped requests back.
    speech = std::make_unique<platform::SpeechEngine>(spoken);
    testsupport::wireServices(services, dir.path(), clock, prompter, trace, audio.get());
    // This is set after wiring, so the code under test reaches this stamped engine through
    // `services`.
    services.speech = speech.get();
}

void TimeAnnTest::SetUp() {
    // `QFile::copy` does not overwrite an existing file; the temporary folder is new for each
    // test, so the copy only fails if the staged file is missing.
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                            services.programFile(QStringLiteral("draft.dat"))));
    // The data module is created only after the copy, because it opens the database in the program
    // folder.
    dm = core::DM::create(services.programDir, prompter);
    ASSERT_TRUE(dm);
    ASSERT_TRUE(speech->available()) << speech->errorText().toStdString();
}

void TimeAnnTest::switchRow(const QString& stime, bool on) {
    core::Dataset& table = dm->Q_telltime();
    ASSERT_TRUE(table.locate(QStringLiteral("stime"), stime));
    ASSERT_TRUE(table.setField(QStringLiteral("isplay"), on));
    ASSERT_TRUE(table.post());
}

void TimeAnnTest::replaceRows(const std::vector<TellRow>& rows) {
    core::Dataset& table = dm->Q_telltime();
    ASSERT_TRUE(table.requery());
    while (!table.isEmpty()) ASSERT_TRUE(table.first() && table.remove());
    for (const TellRow& row : rows) {
        ASSERT_TRUE(table.append());
        ASSERT_TRUE(table.setField(QStringLiteral("id"), row.id));
        ASSERT_TRUE(table.setField(QStringLiteral("stime"), row.stime));
        ASSERT_TRUE(table.setField(QStringLiteral("isplay"), row.on));
        ASSERT_TRUE(table.post());
    }
    // An announcer that already exists is told to read the grid again; one made later reads it in
    // `announcer()`.
    if (announcer_) announcer_->getsgrid3data();
}

timeann::TimeAnnouncer& TimeAnnTest::announcer() {
    if (!announcer_) {
        announcer_ = std::make_unique<timeann::TimeAnnouncer>(services, dm->Q_telltime(), nullptr);
        announcer_->getsgrid3data();
    }
    return *announcer_;
}

std::vector<std::pair<QString, QString>> TimeAnnTest::events(const QString& ev) const {
    std::vector<std::pair<QString, QString>> list;
    for (const QJsonObject& e : trace.events(ev))
        list.emplace_back(e.value(QStringLiteral("t")).toString().mid(11),
                          e.value(QStringLiteral("text")).toString());
    return list;
}
