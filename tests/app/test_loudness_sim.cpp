// Even loudness rehearsed: two bells recorded 24 dB apart come out of the --wav mix within
// 1 LU of each other and of the target, with the trace telling their loudness and gain; with
// the setting off they keep their own levels.
#include "platform/audio/loudness.h"
#include "platform/prompter/prompter.h"
#include "sim/options.h"
#include "sim/rehearsal.h"
#include "speaker/core/dm.h"
#include "tests/platform/audio/fixtures.h"
#include "tests/support/tablerows.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Rehearsed {
    std::vector<QJsonObject> plays;     // channel.play
    std::vector<QJsonObject> measures;  // loudness
    std::vector<QJsonObject> segments;  // speech.segment
    std::vector<QJsonObject> readingEnds;
    audiotest::Sound mix;
};

// A day with a loud bell at 08:00:00 and a quiet one at 08:00:30 (tones at 997 Hz, where the
// weighting leaves a tone's LUFS equal to its level in dBFS), both at volume 100, and a
// reading at full volume between them.
Rehearsed rehearseBells(const QTemporaryDir& dir, const char* ini) {
    Rehearsed run;
    QTemporaryDir mixDir;
    EXPECT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                            dir.filePath(QStringLiteral("draft.dat"))));
    EXPECT_TRUE(audiotest::writeTone(dir.filePath(QStringLiteral("loud.wav")),
                                     {5, 44100, 2, 997, std::pow(10.0, -6 / 20.0)}));
    EXPECT_TRUE(audiotest::writeTone(dir.filePath(QStringLiteral("quiet.wav")),
                                     {5, 44100, 2, 997, std::pow(10.0, -30 / 20.0)}));
    {
        platform::ScriptedPrompter prompter;
        auto dm = core::DM::create(dir.path(), prompter);
        EXPECT_TRUE(dm);
        if (!dm) return run;
        platform::Database& db = dm->conn1();
        const QString table = QStringLiteral("响度");
        const QString single = QStringLiteral("单曲播放");
        EXPECT_TRUE(db.exec(
            QStringLiteral("INSERT INTO scheduling (id, scheduling) VALUES (20, '响度'); ") +
            testsupport::entrySql({QStringLiteral("响"), QStringLiteral("loud.wav"),
                                   QStringLiteral("08:00:00"), QStringLiteral("08:00:20"), false,
                                   single, table, 100}) +
            testsupport::entrySql({QStringLiteral("轻"), QStringLiteral("quiet.wav"),
                                   QStringLiteral("08:00:30"), QStringLiteral("08:00:50"), false,
                                   single, table, 100})));
    }
    QFile file(dir.filePath(QStringLiteral("setinfo.ini")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();

    // The mix is written outside the program folder, whose sound files the program measures.
    const QString wav = mixDir.filePath(QStringLiteral("day.wav"));
    QString error;
    const auto options = sim::parseOptions(
        {QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
         QStringLiteral("2026-12-14 07:59:55"), QStringLiteral("--to"),
         QStringLiteral("2026-12-14 08:00:40"), QStringLiteral("--wav"), wav,
         QStringLiteral("--set"),
         QStringLiteral("08:00:10 Memo1=各位同学，早上好。今天的天气很好，请大家注意安全。"),
         QStringLiteral("--do"), QStringLiteral("08:00:11 sb_jexu")},
        &error);
    EXPECT_TRUE(options) << error.toStdString();
    if (!options) return run;
    EXPECT_EQ(sim::rehearse(*options,
                            [&](const QJsonObject& e) {
                                const QString ev = e.value(QStringLiteral("ev")).toString();
                                if (ev == QLatin1String("channel.play")) run.plays.push_back(e);
                                if (ev == QLatin1String("loudness")) run.measures.push_back(e);
                                if (ev == QLatin1String("speech.segment"))
                                    run.segments.push_back(e);
                                if (ev == QLatin1String("reading.end"))
                                    run.readingEnds.push_back(e);
                            }),
              0);
    run.mix = audiotest::readSound(wav);
    return run;
}

long long frameOf(const audiotest::Sound& mix, const QJsonObject& event) {
    const QTime t = QTime::fromString(event.value(QStringLiteral("t")).toString().mid(11),
                                      QStringLiteral("hh:mm:ss.zzz"));
    return QTime(7, 59, 55).msecsTo(t) * mix.rate / 1000;
}

// Loudness and true peak of the mix from one event to another (or for four seconds).
platform::LoudnessMeasure measureBetween(const audiotest::Sound& mix, const QJsonObject& start,
                                         const QJsonObject* end = nullptr) {
    const long long from = frameOf(mix, start) + mix.rate / 5;
    const long long to = end ? frameOf(mix, *end) : from + 4 * mix.rate;
    platform::LoudnessMeter meter(mix.rate, mix.channels);
    meter.add(mix.samples.data() + from * mix.channels, std::size_t(to - from));
    return meter.result();
}

}  // namespace

TEST(LoudnessRehearsal, BellsTwentyFourDecibelsApartSoundAlikeWhenOnAndAsBeforeWhenOff) {
    struct Case {
        const char* ini;
        double loudGain, quietGain;  // in the trace
        double loudLufs, quietLufs;  // in the mix
    };
    const Case cases[] = {
        {"[Speaker]\nVolume=100\n[System]\nScheduling=3\nLoudness=1\nLoudnessTarget=-20\n", -14,
         +10, -20, -20},
        // Written before the setting existed: off.
        {"[Speaker]\nVolume=100\n[System]\nScheduling=3\n", 0, 0, -6, -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        QTemporaryDir dir;
        const Rehearsed run = rehearseBells(dir, c.ini);
        ASSERT_EQ(run.plays.size(), 2u);
        ASSERT_GT(run.mix.rate, 0);
        // Both measured at start, before they ring; the trace gives what was measured.
        ASSERT_EQ(run.measures.size(), 2u);
        for (const QJsonObject& m : run.measures) EXPECT_GE(m.value("seconds").toDouble(), 0.0);
        EXPECT_NEAR(run.plays[0].value("lufs").toDouble(), -6, 0.1);
        EXPECT_NEAR(run.plays[1].value("lufs").toDouble(), -30, 0.1);
        EXPECT_NEAR(run.plays[0].value("gain").toDouble(), c.loudGain, 0.1);
        EXPECT_NEAR(run.plays[1].value("gain").toDouble(), c.quietGain, 0.1);
        const bool even = c.loudGain != 0;
        const platform::LoudnessMeasure loudPart = measureBetween(run.mix, run.plays[0]);
        const platform::LoudnessMeasure quietPart = measureBetween(run.mix, run.plays[1]);
        const double loud = loudPart.lufs;
        const double quiet = quietPart.lufs;
        EXPECT_NEAR(loud, c.loudLufs, 0.5);
        EXPECT_NEAR(quiet, c.quietLufs, 0.5);
        if (even) {
            EXPECT_LT(std::abs(loud - quiet), 1.0);
        }
        // The voice: at the target plus the offset (2 LU) when on; each segment reports the
        // gain as measured on the speech before it.
        ASSERT_GE(run.segments.size(), 2u);
        ASSERT_EQ(run.readingEnds.size(), 1u);
        const platform::LoudnessMeasure speechPart =
            measureBetween(run.mix, run.segments.front(), &run.readingEnds[0]);
        const double speech = speechPart.lufs;
        // The ceiling of -1 dBTP is part of the even loudness; with it off the voice at full
        // volume keeps whatever peak the synthesiser gives it.
        if (even) {
            for (const auto& part : {loudPart, quietPart, speechPart})
                EXPECT_LE(part.truePeak, platform::kPeakCeilingDbtp + 0.05);
            EXPECT_NEAR(speech, -18, 1.0);
            EXPECT_TRUE(run.segments.back().value("gain").isDouble());
        } else {
            EXPECT_EQ(run.segments.back().value("gain").toDouble(-1), 0.0);
        }
    }
}
