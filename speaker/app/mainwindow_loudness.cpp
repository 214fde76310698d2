// Even loudness in the main window: the measuring of today's files (at start, at each change
// of date and whenever the lists change) and the group 响度统一 of the settings page.
#include "speaker/app/mainwindow.h"
#include "speaker/bells/backgroundmusic.h"
#include "speaker/bells/folderlist.h"
#include "speaker/bells/musiclibrary.h"
#include "speaker/bellschedule/bellscheduler.h"
#include "speaker/core/dm.h"
#include "speaker/core/loudness.h"
#include "speaker/core/services.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>

namespace app {

void Tf_speaker::buildLoudness() {
    loudness_ = std::make_unique<core::LoudnessLibrary>(services_, &dm_.conn1());
    services_.loudness = loudness_.get();

    auto* group = new QGroupBox(QStringLiteral("响度统一"));
    group->setObjectName(QStringLiteral("GroupLoudness"));
    auto* form = new QFormLayout(group);
    chk_loudness = new QCheckBox(QStringLiteral("统一铃声、音乐和语音的响度"));
    chk_loudness->setObjectName(QStringLiteral("chk_loudness"));
    S_loudnessTarget = new QSpinBox;
    S_loudnessTarget->setObjectName(QStringLiteral("S_loudnessTarget"));
    S_loudnessTarget->setRange(core::LoudnessSettings::kLowestTarget,
                               core::LoudnessSettings::kHighestTarget);
    S_loudnessTarget->setSuffix(QStringLiteral(" LUFS"));
    S_speechOffset = new QSpinBox;
    S_speechOffset->setObjectName(QStringLiteral("S_speechOffset"));
    S_speechOffset->setRange(core::LoudnessSettings::kLowestOffset,
                             core::LoudnessSettings::kHighestOffset);
    S_speechOffset->setSuffix(QStringLiteral(" LU"));
    form->addRow(chk_loudness);
    form->addRow(QStringLiteral("目标响度"), S_loudnessTarget);
    form->addRow(QStringLiteral("语音高出"), S_speechOffset);
    // A row of its own, below the remote control and autostart groups.
    if (auto* grid = qobject_cast<QGridLayout*>(TabSheet3->layout()))
        grid->addWidget(group, 4, 0, 1, 2);

    const core::LoudnessSettings& s = loudness_->settings();
    chk_loudness->setChecked(s.on);
    S_loudnessTarget->setValue(s.target);
    S_speechOffset->setValue(s.speechOffset);
    const auto apply = [this] {
        loudness_->setSettings(
            {chk_loudness->isChecked(), S_loudnessTarget->value(), S_speechOffset->value()});
    };
    // The music library shows each file's loudness once it is measured (once for a burst).
    connect(loudness_.get(), &core::LoudnessLibrary::measured, this, [this] {
        if (showLoudnessQueued_) return;
        showLoudnessQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                showLoudnessQueued_ = false;
                library_->showLoudness();
            },
            Qt::QueuedConnection);
    });
    connect(chk_loudness, &QCheckBox::toggled, this, apply);
    connect(S_loudnessTarget, &QSpinBox::valueChanged, this, apply);
    connect(S_speechOffset, &QSpinBox::valueChanged, this, apply);
    connect(chk_loudness, &QCheckBox::toggled, library_.get(), &bells::MusicLibrary::showLoudness);
    connect(S_loudnessTarget, &QSpinBox::valueChanged, library_.get(),
            &bells::MusicLibrary::showLoudness);
}

QStringList Tf_speaker::todaysFiles() {
    QStringList files;
    const auto addFolder = [&files](const QString& folder) {
        for (const QString& name : bells::FolderList::matching(folder))
            files << QDir(folder).filePath(name);
    };
    const auto addSource = [&](bells::MusicLibrary::Source source) {
        const int n = library_->trackCount(source);
        for (int i = 0; i < n; ++i) files << library_->trackPath(source, i);
    };
    // The entries of the bell timetable: single files and folders (the music list follows).
    const bellschedule::BellGrid& grid = bellScheduler_->grid();
    for (int row = 1; row <= grid.entryRows(); ++row) {
        const QString file = grid.cell(row, bellschedule::BellGrid::ColFile);
        if (file.startsWith(QStringLiteral("目录"))) {
            addFolder(bells::MusicLibrary::entryFolder(file));
        } else if (file != QLatin1String("播放列表框音乐") &&
                   !file.startsWith(QStringLiteral("文件")) &&
                   !file.startsWith(QStringLiteral("电台"))) {
            files << file;
        }
    }
    // The music list (of timetable entries too), and what can be played by hand or under a
    // reading.
    addSource(bells::MusicLibrary::MusicList);
    addSource(bells::MusicLibrary::DefaultFolder);
    addSource(bells::MusicLibrary::TimedFolder);
    if (backgroundMusic_)
        for (const QString& name : backgroundMusic_->files())
            files << QDir(backgroundMusic_->folder()).filePath(name);
    files.removeDuplicates();
    return files;
}

void Tf_speaker::measureTodaysFiles() {
    measureQueued_ = false;
    if (loudness_) loudness_->measure(todaysFiles());
}

void Tf_speaker::measureTodaysFilesSoon() {
    if (measureQueued_) return;
    measureQueued_ = true;
    QMetaObject::invokeMethod(this, &Tf_speaker::measureTodaysFiles, Qt::QueuedConnection);
}

}  // namespace app
