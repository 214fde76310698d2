// The converter: real lame both ways on names with blanks and Chinese characters, failures
// reported as failed with nothing left behind, and never more encoders at once than cores.

#include "audioconv/form1.h"
#include "platform/clock/virtualclock.h"
#include "platform/prompter/prompter.h"
#include "platform/system/encoder.h"
#include "platform/trace/trace.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using audioconv::Converter;
using audioconv::TForm1;

// A stereo 44.1 kHz 16-bit WAV of a tone.
void writeWav(const QString& path, double seconds) {
    // Seconds are truncated to whole frames; 1.0 s gives 44100 frames, and each frame takes 4
    // bytes (two 16-bit channels), so 176400 data bytes.
    const quint32 frames = quint32(seconds * 44100);
    QByteArray data(int(frames * 4), Qt::Uninitialized);
    // Samples are interleaved left and right, and both channels get the same value.
    auto* s = reinterpret_cast<qint16*>(data.data());
    for (quint32 i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = qint16(8000 * std::sin(2 * M_PI * 440 * i / 44100.0));
    // The canonical 44-byte RIFF/WAVE header starts zero-filled and is patched by offset,
    // little-endian as the format requires.
    QByteArray h(44, 0);
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, h.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, h.data() + at); };
    h.replace(0, 4, "RIFF");
    // The RIFF size counts everything after its first 8 bytes: the remaining 36 header bytes plus
    // the data, so 176436 for one second.
    put32(4, 36 + data.size());
    h.replace(8, 8, "WAVEfmt ");
    // The fmt chunk is 16 bytes long: format 1 (PCM), 2 channels, 44100 Hz.
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 44100);
    // The byte rate is 44100 × 2 channels × 2 bytes = 176400, the block align is 4 bytes, and
    // there are 16 bits per sample.
    put32(28, 176400);
    put16(32, 4);
    put16(34, 16);
    h.replace(36, 4, "data");
    put32(40, quint32(data.size()));
    QFile f(path);
    // ASSERT in a void helper only returns from the helper; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(h + data);
}

// The members are built in declaration order, and each takes the ones above it: the trace needs
// the clock, and the form needs the prompter and the trace.
struct Window {
    platform::VirtualClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 0))};
    platform::Trace trace{clock};
    platform::ScriptedPrompter prompter;
    TForm1 form{prompter, &trace};
    // The tests read the "convert" events back through events() after a run.
    Window() { trace.setKeep(true); }

    // Adds `files` through the dialog and converts them; the log afterwards.
    QStringList convert(const QStringList& files) {
        // The files are queued before Button1Click so that the file dialog it opens takes them
        // from the scripted prompter.
        prompter.queueFiles(files);
        form.Button1Click();
        // The spy exists before Button3Click starts the work, so the finished signal is not
        // emitted unwatched.
        QSignalSpy finished(&form.converter(), &Converter::finished);
        form.Button3Click();
        // After 60 s without finishing, an empty list comes back, and the caller's checks on the
        // log fail instead of hanging.
        if (!finished.wait(60000)) return {};
        return form.Memo1->toPlainText().split(QLatin1Char('\n'));
    }
};

// Puts a directory first on the PATH for the scope.
class PathFront {
public:
    // The old PATH is saved and the directory is prepended with a ':' separator, so a script named
    // lame there is found before any installed one.
    explicit PathFront(const QString& dir) : old_(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(dir) + ':' + old_);
    }
    // PATH is restored when the scope ends, also when an ASSERT returns early.
    ~PathFront() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

// The file is closed before the owner-execute bit is added, so it can be started as a program.
void writeScript(const QString& path, const QByteArray& body) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
}

TEST(Audioconv, BothDirectionsWithBlanksAndChineseNames) {
    if (!platform::encoderAvailable()) GTEST_SKIP() << "lame is not installed";
    QTemporaryDir dir;
    const QString a = dir.filePath("my song.wav");
    // A blank and Chinese characters check that paths reach the encoder intact.
    const QString b = dir.filePath("录音 一.wav");
    writeWav(a, 1.0);
    writeWav(b, 2.0);

    Window w;
    EXPECT_FALSE(w.form.Label1->isVisible());
    const QStringList log = w.convert({a, b});
    // The lines are compared as a set because the files may finish in either order.
    EXPECT_EQ(QSet<QString>(log.begin(), log.end()),
              (QSet<QString>{"my song.wav ---- my song.MP3 文件转换成功!",
                             "录音 一.wav ---- 录音 一.MP3 文件转换成功!"}));
    // The bar counts finished files against the number added: 2 of 2.
    EXPECT_EQ(w.form.ProgressBar1->value(), 2);
    EXPECT_EQ(w.form.ProgressBar1->maximum(), 2);
    ASSERT_TRUE(QFile::exists(dir.filePath("my song.MP3")));
    ASSERT_TRUE(QFile::exists(dir.filePath("录音 一.MP3")));
    const auto events = w.trace.events(QStringLiteral("convert"));
    ASSERT_EQ(events.size(), 2u);
    for (const auto& e : events) EXPECT_EQ(e["status"].toString(), "ok");

    // Back: switching the direction empties list and log; the decoded files keep their length.
    QFile::remove(a);
    // The originals are removed so the decoded WAVs land on the same names and their sizes can be
    // checked.
    QFile::remove(b);
    w.form.RadioButton2->setChecked(true);
    // The click handler is called directly after the button is checked.
    w.form.RadioButton2Click();
    EXPECT_EQ(w.form.ListBox1->count(), 0);
    EXPECT_TRUE(w.form.Memo1->toPlainText().isEmpty());
    const QStringList back = w.convert({dir.filePath("my song.MP3"), dir.filePath("录音 一.MP3")});
    EXPECT_EQ(back.size(), 2);
    for (const QString& line : back)
        EXPECT_TRUE(line.endsWith("文件转换成功!")) << line.toStdString();
    // 176400 bytes a second, give or take the encoder's frame padding.
    EXPECT_NEAR(QFileInfo(a).size(), 44 + 176400, 176400 * 0.1);
    // One second is 44 + 176400 bytes; the tolerance of a tenth of a second (17640 bytes) covers
    // the encoder's padding.
    EXPECT_NEAR(QFileInfo(b).size(), 44 + 2 * 176400, 176400 * 0.1);
}

TEST(Audioconv, BrokenFilesAreReportedFailedAndLeaveNothing) {
    if (!platform::encoderAvailable()) GTEST_SKIP() << "lame is not installed";
    QTemporaryDir dir;
    // A WAV that is really text.
    {
        QFile f(dir.filePath("notes.wav"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("这不是声音文件\n");
    }
    Window w;
    QStringList log = w.convert({dir.filePath("notes.wav")});
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("notes.wav ---- notes.MP3 文件转换失败! 不是有效的WAV声音文件"))
        << log[0].toStdString();
    // A failed file leaves no output behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("notes.MP3")));
    EXPECT_EQ(w.trace.events(QStringLiteral("convert")).back()["status"].toString(), "failed");

    // An MP3 that is cut short, and one that is noise.
    writeWav(dir.filePath("long.wav"), 5.0);
    // A real 5-second MP3 gives the source for the cut file.
    ASSERT_TRUE(
        platform::runEncoder({dir.filePath("long.wav"), dir.filePath("long.mp3"), {}, {}}).ok());
    QFile full(dir.filePath("long.mp3"));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    QFile cut(dir.filePath("cut.mp3"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Only the first quarter of the bytes is copied, which gives a truncated MP3.
    cut.write(full.read(full.size() / 4));
    cut.close();
    QFile noise(dir.filePath("noise.mp3"));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    // 4000 copies of one byte stand in for a file that is not audio.
    noise.write(QByteArray(4000, '\x5a'));
    noise.close();
    w.form.RadioButton2->setChecked(true);
    w.form.RadioButton2Click();
    log = w.convert({dir.filePath("cut.mp3"), dir.filePath("noise.mp3")});
    // Sorting puts "cut.mp3" before "noise.mp3" whatever order they finished in.
    log.sort();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith("cut.mp3 ---- cut.wav 文件转换失败! MP3文件不完整"))
        << log[0].toStdString();
    EXPECT_TRUE(log[1].startsWith("noise.mp3 ---- noise.wav 文件转换失败!"))
        << log[1].toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("cut.wav")));
    EXPECT_FALSE(QFile::exists(dir.filePath("noise.wav")));
}

TEST(Audioconv, AFailingEncoderIsReportedWithItsMessage) {
    QTemporaryDir dir, bin;
    // The fake encoder prints to stderr and exits with 3; the log line must carry that text after
    // the failure mark.
    writeScript(bin.filePath("lame"), "#!/bin/sh\necho 'disk quota exceeded' >&2\nexit 3\n");
    PathFront front(bin.path());
    writeWav(dir.filePath("a.wav"), 0.2);
    Window w;
    const QStringList log = w.convert({dir.filePath("a.wav")});
    EXPECT_EQ(log, QStringList{"a.wav ---- a.MP3 文件转换失败! disk quota exceeded"});
    // Only the source remains, so no partial or hidden temporary output is left.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden) == QStringList{"a.wav"});
}

TEST(Audioconv, AMissingEncoderIsToldBeforeConverting) {
    QTemporaryDir dir, empty;
    writeWav(dir.filePath("a.wav"), 0.2);
    const QByteArray old = qgetenv("PATH");
    // With PATH pointing only at an empty folder, no lame can be found; PATH is put back right
    // after the clicks.
    qputenv("PATH", QFile::encodeName(empty.path()));
    Window w;
    w.prompter.queueFiles({dir.filePath("a.wav")});
    w.form.Button1Click();
    // There is no wait here: the refusal must come before anything starts, so the converter is not
    // busy and the log stays empty.
    w.form.Button3Click();
    qputenv("PATH", old);
    // isHidden checks the label's own flag; the form itself is never shown, so isVisible could not
    // tell.
    EXPECT_FALSE(w.form.Label1->isHidden());
    ASSERT_EQ(w.prompter.shown().size(), 1u);
    EXPECT_TRUE(w.prompter.shown()[0].text.contains("lame"));
    EXPECT_FALSE(w.form.converter().busy());
    EXPECT_TRUE(w.form.Memo1->toPlainText().isEmpty());
}

TEST(Audioconv, NeverMoreEncodersAtOnceThanCores) {
    QTemporaryDir dir, bin, runs;
    // Each fake encoder marks itself running, notes how many run, and writes its output.
    writeScript(bin.filePath("lame"),
                "#!/bin/sh\nd='" + QFile::encodeName(runs.path()) +
                    "'\nmkdir \"$d/run.$$\"\nls -d \"$d\"/run.* | wc -l >> \"$d/peaks\"\n"
                    "sleep 0.3\nrmdir \"$d/run.$$\"\nfor last; do :; done\necho x > \"$last\"\n");
    // Each fake run creates run.<pid> in the shared folder and appends the number of run folders
    // now present to "peaks". It sleeps 0.3 s so that runs overlap, removes its folder and writes
    // to its last argument as the output.
    PathFront front(bin.path());
    QStringList files;
    for (int i = 0; i < 8; ++i) {
        files << dir.filePath(QStringLiteral("f%1.wav").arg(i));
        writeWav(files.back(), 0.05);
    }
    Window w;
    const QStringList log = w.convert(files);
    ASSERT_EQ(log.size(), 8);
    for (const QString& line : log)
        EXPECT_TRUE(line.endsWith("文件转换成功!")) << line.toStdString();
    QFile peaks(runs.filePath("peaks"));
    ASSERT_TRUE(peaks.open(QIODevice::ReadOnly));
    int most = 0, seen = 0;
    for (const QByteArray& line : peaks.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) {
            most = std::max(most, line.trimmed().toInt());
            ++seen;
        }
    // Eight counts mean the fake encoder ran once per file.
    EXPECT_EQ(seen, 8);
    EXPECT_LE(most, Converter::parallelLimit());
    // When more than one encoder is allowed, a peak of at least 2 shows the runs actually
    // overlapped.
    if (Converter::parallelLimit() > 1) {
        EXPECT_GE(most, 2) << "the encoders ran one at a time";
    }
}

TEST(Audioconv, TheProgramRunsAScriptAndTracesEachFile) {
    if (!platform::encoderAvailable()) GTEST_SKIP() << "lame is not installed";
    QTemporaryDir dir;
    writeWav(dir.filePath("早 安 1.wav"), 0.5);
    {
        QFile text(dir.filePath("bad.wav"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a sound\n");
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program's window come up without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    // Each --file adds a file and each --do presses the named button, in the order given.
    p.start(AUDIOCONV_PROGRAM, {"--file", dir.filePath("早 安 1.wav"), "--file",
                                dir.filePath("bad.wav"), "--do", "Button1", "--do", "Button3"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    QMap<QString, QString> status;
    // Each stdout line is parsed as JSON; a line that is not JSON gives an empty object, whose
    // "ev" never matches.
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QJsonObject e = QJsonDocument::fromJson(line).object();
        if (e["ev"].toString() == "convert")
            status[QFileInfo(e["file"].toString()).fileName()] = e["status"].toString();
    }
    EXPECT_EQ(status, (QMap<QString, QString>{{"早 安 1.wav", "ok"}, {"bad.wav", "failed"}}));
    EXPECT_TRUE(QFile::exists(dir.filePath("早 安 1.MP3")));
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.MP3")));
}

}  // namespace
