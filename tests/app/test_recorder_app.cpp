// The recorder in the whole program, rehearsed: opened from the toolbar, music, reading and
// recording started by its third button, saved through the scripted save dialog. The recording
// is the program's own mix: speech with the music under it, as long as it was recorded, equal
// to what the rehearsal's --wav wrote for the same span.
#include "sim/options.h"
#include "sim/rehearsal.h"
#include "tests/platform/audio/fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

TEST(RecorderRehearsal, MusicReadingAndRecordingGiveTheMixOfTheSpan) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(SPEAKER_PROGRAM_DIR "/draft.dat"),
                            dir.filePath(QStringLiteral("draft.dat"))));
    const QDir tracks(QStringLiteral(SPEAKER_PROGRAM_DIR "/mp3files"));
    QDir(dir.path()).mkpath(QStringLiteral("mp3files"));
    for (const QString& name : tracks.entryList({QStringLiteral("*.mp3")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(tracks.filePath(name), dir.filePath("mp3files/" + name)));
    const QString mix = dir.filePath(QStringLiteral("mix.wav"));
    const QString saved = dir.filePath(QStringLiteral("升旗 通知.wav"));
    QString error;
    const auto options = sim::parseOptions(
        {QStringLiteral("--folder"), dir.path(), QStringLiteral("--from"),
         QStringLiteral("2026-12-14 08:00:00"), QStringLiteral("--to"),
         QStringLiteral("2026-12-14 08:00:16"), QStringLiteral("--wav"), mix,
         QStringLiteral("--set"),
         QStringLiteral("08:00:01 Memo1=各位同学，早上好。今天八点举行升旗仪式。"),
         QStringLiteral("--do"), QStringLiteral("08:00:01 SB_music"), QStringLiteral("--do"),
         QStringLiteral("08:00:02 Frecunit1.bass_rec3"), QStringLiteral("--do"),
         QStringLiteral("08:00:14 Frecunit1.bass_stop"), QStringLiteral("--file"), saved},
        &error);
    ASSERT_TRUE(options) << error.toStdString();
    std::vector<QJsonObject> events;
    ASSERT_EQ(sim::rehearse(*options, [&](const QJsonObject& e) { events.push_back(e); }), 0);
    auto find = [&](const char* ev) {
        std::vector<QJsonObject> out;
        for (const auto& e : events)
            if (e.value(QStringLiteral("ev")).toString() == QLatin1String(ev)) out.push_back(e);
        return out;
    };
    ASSERT_EQ(find("bgm.play").size(), 1u);
    ASSERT_EQ(find("reading.start").size(), 1u);
    ASSERT_EQ(find("record.start").size(), 1u);
    EXPECT_EQ(find("record.start")[0].value("input").toString(),
              QStringLiteral("本程序的声音（朗读和音乐，直接录制）"));
    const auto stop = find("record.stop");
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_DOUBLE_EQ(stop[0].value("seconds").toDouble(), 12.0);
    const auto save = find("record.save");
    ASSERT_EQ(save.size(), 1u);
    EXPECT_EQ(save[0].value("status").toString(), QStringLiteral("ok"));
    EXPECT_EQ(save[0].value("file").toString(), saved);

    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(44);
    EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 4), quint32(f.size() - 8));
    EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 40), quint32(f.size() - 44));
    EXPECT_EQ(f.size(), 44 + 12 * 176400);

    const audiotest::Sound rec = audiotest::readSound(saved);
    const audiotest::Sound all = audiotest::readSound(mix);
    ASSERT_EQ(rec.frames(), 12 * 44100);
    ASSERT_GE(all.frames(), 14 * 44100);
    // Second by second, the recording is the mix of 08:00:02 to 08:00:14: nothing lost.
    for (int s = 0; s < 12; ++s) {
        const double a = audiotest::rms(rec, s * 44100LL, (s + 1) * 44100LL);
        const double b = audiotest::rms(all, (s + 2) * 44100LL, (s + 3) * 44100LL);
        EXPECT_NEAR(a, b, 0.002 + 0.01 * b) << "second " << s;
        EXPECT_GT(a, 0.005) << "second " << s << " is silent";
    }
}

}  // namespace
