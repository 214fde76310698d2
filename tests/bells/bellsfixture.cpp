/*
 * Builds the bells test fixture: the services are wired to the test's temporary folder, clock,
 * prompter, trace and null audio engine, and then the playback channel and the music library are
 * made on top of them. Both report status through the same callback into four panels. The helpers
 * write tone WAVs, encode them to MP3 and write raw bytes, all inside the temporary folder.
 * played() reads the kept trace back.
 */
#include "bellsfixture.h"

#include "tests/platform/audio/fixtures.h"
#include "tests/support/services.h"

#include <QFile>
#include <QFileInfo>

namespace bellstest {

BellsTest::BellsTest() {
    testsupport::wireServices(services, dir.path(), clock, prompter, trace, engine.get());
    // Status texts land in statusPanels by index; a panel outside 0..3 is dropped rather than
    // written past the array.
    auto status = [this](int panel, const QString& text) {
        if (panel >= 0 && panel < 4) statusPanels[static_cast<std::size_t>(panel)] = text;
    };
    // The channel is made first because the library takes a reference to it, along with the same
    // status callback.
    channel = std::make_unique<bells::PlaybackChannel>(services, bells::ChannelHooks{status, {}});
    library = std::make_unique<bells::MusicLibrary>(services, *channel, store, status);
}

BellsTest::~BellsTest() {
    // The library goes before the channel it refers to, so it never outlives it.
    library.reset();
    channel.reset();
}

QString BellsTest::wav(const QString& name, double seconds) {
    const QString p = path(name);
    EXPECT_TRUE(audiotest::writeTone(p, {seconds, 8000, 1, 440.0, 0.5, 0})) << name.toStdString();
    return p;
}

QString BellsTest::mp3(const QString& name, double seconds) {
    // The ".source.wav" suffix keeps the intermediate WAV from clashing with a test file; it is
    // removed once encoded.
    const QString source = wav(name + QStringLiteral(".source.wav"), seconds);
    const QString p = path(name);
    EXPECT_TRUE(audiotest::encodeMp3(source, p)) << name.toStdString();
    QFile::remove(source);
    return p;
}

QString BellsTest::writeBytes(const QString& name, const QByteArray& bytes) {
    const QString p = path(name);
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return p;
}

void BellsTest::fillMusicList(const QStringList& paths) {
    // The music list is keyed by file name; getfilelist() then loads the library from the store.
    for (const QString& p : paths) store.append(QFileInfo(p).fileName(), p);
    library->getfilelist();
}

QStringList BellsTest::played() const {
    QStringList out;
    // Keeps only the file name of each "channel.play" event, in trace order.
    for (const auto& e : trace.events("channel.play"))
        out << QFileInfo(e.value("file").toString()).fileName();
    return out;
}

}  // namespace bellstest
