#include "speaker/app/programfolder.h"

#include "common/filepublish.h"
#include "common/paths.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace app {

ProgramFolder programFolder(const QString& executableDir, const QString& dataHome,
                            const QString& musicHome) {
    const QDir initial(QDir(executableDir).filePath(QStringLiteral("initial")));
    if (!initial.exists()) return {executableDir, {}, {}, {}};

    ProgramFolder folder{QDir(dataHome).filePath(QStringLiteral("Quilla")), {}, {}, {}};
    const QDir target(folder.path);
    if (!QDir().mkpath(folder.path)) {
        folder.problem = folder.path;
        return folder;
    }
    for (const QString& sub : common::installationFolders())
        if (!QDir().mkpath(target.filePath(sub)) && folder.problem.isEmpty())
            folder.problem = target.filePath(sub);
    QStringList files;
    QDirIterator it(initial.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << initial.relativeFilePath(it.next());
    files.sort();
    for (const QString& file : files) {
        const QString to = target.filePath(file);
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) continue;
        // Copied under a temporary name and renamed, so a copy cut short is never taken for
        // the user's file at the next start.
        const QString partial = to + QStringLiteral(".partial");
        QFile::remove(partial);
        if (!QDir().mkpath(QFileInfo(to).path()) || !QFile::copy(initial.filePath(file), partial) ||
            !common::publishCompleted(partial, to)) {
            QFile::remove(partial);
            if (folder.problem.isEmpty()) folder.problem = to;
            continue;
        }
        folder.copied << file;
    }
    if (!musicHome.isEmpty()) {
        const QString music = QDir(musicHome).filePath(QStringLiteral("Quilla"));
        // Not made (a music folder that is a file, say): the music pages keep the program
        // folder, as a program folder of its own does.
        if (QDir().mkpath(music)) folder.musicFolder = music;
    }
    return folder;
}

void useMusicFolderByDefault(core::Preferences& prefs, const QString& musicFolder) {
    if (musicFolder.isEmpty()) return;
    for (const core::pref::StringKey* key : {&core::pref::DefaultMusicPath, &core::pref::MusicPath})
        if (!prefs.readRaw(key->section, key->key)) prefs.writeString(*key, musicFolder);
}

}  // namespace app
