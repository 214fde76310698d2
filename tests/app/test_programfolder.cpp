// The program folder: the executable's own folder, or for a packaged installation (initial
// files beside the executable) the user's folder, filled with the initial files that are
// missing there and never replacing one the user has.

#include "speaker/app/programfolder.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::writeFile;

TEST(ProgramFolder, AFolderOfItsOwnIsTheExecutablesFolder) {
    QTemporaryDir exe, data;
    const app::ProgramFolder f = app::programFolder(exe.path(), data.path());
    EXPECT_EQ(f.path, exe.path());
    EXPECT_TRUE(f.copied.isEmpty());
    EXPECT_TRUE(QDir(data.path()).isEmpty());
}

TEST(ProgramFolder, APackagedInstallationUsesTheUsersFolderAndNeverReplacesTheirFiles) {
    QTemporaryDir exe, data;
    const QDir initial(exe.filePath(QStringLiteral("initial")));
    writeFile(initial.filePath(QStringLiteral("draft.dat")), "initial database");
    writeFile(initial.filePath(QStringLiteral("bells/上课.wav")), "bell");

    app::ProgramFolder f = app::programFolder(exe.path(), data.path());
    const QDir user(data.filePath(QStringLiteral("Quilla")));
    EXPECT_EQ(f.path, user.path());
    EXPECT_TRUE(f.problem.isEmpty());
    EXPECT_EQ(f.copied,
              QStringList({QStringLiteral("bells/上课.wav"), QStringLiteral("draft.dat")}));
    EXPECT_EQ(testsupport::contentsOf(user.filePath(QStringLiteral("bells/上课.wav"))), "bell");
    EXPECT_TRUE(QFileInfo(user.filePath(QStringLiteral("draft.dat"))).isWritable());
    // The folders an installation has, even while empty, as the installer makes them.
    for (const char* sub : {"books", "midfiles", "mp3files"})
        EXPECT_TRUE(QFileInfo(user.filePath(QString::fromLatin1(sub))).isDir()) << sub;

    // The user's plans stay; a file the package gained since is added.
    writeFile(user.filePath(QStringLiteral("draft.dat")), "the user's plans");
    QFile::remove(user.filePath(QStringLiteral("bells/上课.wav")));
    writeFile(initial.filePath(QStringLiteral("help/index.html")), "help");
    f = app::programFolder(exe.path(), data.path());
    EXPECT_EQ(f.copied,
              QStringList({QStringLiteral("bells/上课.wav"), QStringLiteral("help/index.html")}));
    EXPECT_EQ(testsupport::contentsOf(user.filePath(QStringLiteral("draft.dat"))),
              "the user's plans");
}

TEST(ProgramFolder, AUserFolderThatCannotBeMadeIsNamed) {
    QTemporaryDir exe, data;
    writeFile(exe.filePath(QStringLiteral("initial/draft.dat")), "initial database");
    writeFile(data.filePath(QStringLiteral("Quilla")), "a file where the folder belongs");
    const app::ProgramFolder f = app::programFolder(exe.path(), data.path());
    EXPECT_EQ(f.problem, data.filePath(QStringLiteral("Quilla")));
}

TEST(ProgramFolder, APackagedInstallationKeepsTheUsersMusicInTheirVisibleMusicFolder) {
    QTemporaryDir exe, data, music;
    writeFile(exe.filePath(QStringLiteral("initial/draft.dat")), "initial database");
    const app::ProgramFolder f = app::programFolder(exe.path(), data.path(), music.path());
    const QString quilla = QDir(music.path()).filePath(QStringLiteral("Quilla"));
    EXPECT_EQ(f.musicFolder, quilla);
    EXPECT_TRUE(QFileInfo(quilla).isDir());

    // The first start points both music pages there; a folder the user chose stays.
    core::Preferences prefs(QDir(f.path).filePath(QStringLiteral("setinfo.ini")));
    prefs.writeString(core::pref::MusicPath, QStringLiteral("/srv/bells"));
    app::useMusicFolderByDefault(prefs, f.musicFolder);
    EXPECT_EQ(prefs.readString(core::pref::DefaultMusicPath), quilla);
    EXPECT_EQ(prefs.readString(core::pref::MusicPath), QStringLiteral("/srv/bells"));

    // A program folder of its own keeps its music pages on the program folder.
    QTemporaryDir own;
    EXPECT_TRUE(app::programFolder(own.path(), data.path(), music.path()).musicFolder.isEmpty());
    // A music folder that cannot be made is left out, not reported as the program folder's.
    QTemporaryDir blocked;
    writeFile(blocked.filePath(QStringLiteral("Quilla")), "a file where the folder belongs");
    const app::ProgramFolder g = app::programFolder(exe.path(), data.path(), blocked.path());
    EXPECT_TRUE(g.musicFolder.isEmpty());
    EXPECT_TRUE(g.problem.isEmpty());
}

}  // namespace
