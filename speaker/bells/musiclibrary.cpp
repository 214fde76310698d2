/*
 * Plays tracks from three sources, the stored music list shown in a tree and two folder lists,
 * through one shared PlaybackChannel. Menu actions and double-clicks start single, looped,
 * sequential or random play; timetable calls start sequential or random list play with an end time
 * and a volume. These paths leave their state in listsource, listindex, seqplay, randplay,
 * failed_, skipping_ and the end time and day, which Timer2Timer reads each second to move to the
 * next track once the current one ends. Folder lists are refreshed whenever their tracks are
 * counted, and loudness is measured and shown beside the tracks.
 */
#include "speaker/bells/musiclibrary.h"

#include "common/safeopen.h"

#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "speaker/bells/channelbar.h"
#include "speaker/bells/librarypages.h"
#include "speaker/bells/musicliststore.h"
#include "speaker/bells/playbackchannel.h"
#include "speaker/core/loudness.h"
#include "speaker/core/preferences.h"
#include "speaker/core/services.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace bells {
namespace {

// Something is there: a folder or a pipe in a track's place is not "missing" but unplayable,
// and the channel says so.
bool fileExists(const QString& path) {
    return common::fileKind(path) != common::FileKind::Missing;
}

// The source label after the dash in the status text; the last return covers values outside the
// three sources.
const char* sourceName(MusicLibrary::Source source) {
    switch (source) {
        case MusicLibrary::MusicList:
            return "音乐列表";
        case MusicLibrary::DefaultFolder:
            return "默认目录";
        case MusicLibrary::TimedFolder:
            return "指定目录";
    }
    return "";
}

}  // namespace

MusicLibrary::MusicLibrary(core::Services& services, PlaybackChannel& channel,
                           MusicListStore& store, StatusText status, QWidget* widgetParent)
    : services_(services),
      channel_(channel),
      store_(store),
      status_(std::move(status)),
      pages_(new LibraryPages(widgetParent)),
      timer2_(new platform::Timer(*services.clock, 1000, this)) {
    // Ticks every 1000 ms on the services clock and starts at once, so Timer2Timer runs for the
    // library's whole life.
    timer2_->setObjectName(QStringLiteral("Timer2"));
    connect(timer2_, &platform::Timer::timeout, this, &MusicLibrary::Timer2Timer);
    timer2_->start();
    connect(&channel_, &PlaybackChannel::manualModeSet, this, [this] {
        // A manual play has no end: no time of day sorts after 23:59:59 and an invalid day is
        // never compared, so pastEnd stays false.
        playendtime = QStringLiteral("23:59:59");
        playendday = QDate();
    });
    // After a stop, a missing stream no longer counts as a track to skip.
    connect(&channel_, &PlaybackChannel::stopCommand, this, [this] { skipping_ = false; });

    LibraryPages* p = pages_;
    auto on = [this](QAction* action, auto fn) { connect(action, &QAction::triggered, this, fn); };
    on(p->listAdd, [this] { addSongs(); });
    on(p->listSingle, [this] { singlePlay(MusicList); });
    on(p->listLoop, [this] { singleLoop(MusicList); });
    on(p->listSequential, [this] { sequentialPlay(MusicList); });
    on(p->listRandom, [this] { randomPlay(MusicList); });
    on(p->listClear, [this] { clearSong(); });
    on(p->listClearAll, [this] { clearAll(); });
    on(p->defaultSingle, [this] { singlePlay(DefaultFolder); });
    on(p->defaultLoop, [this] { singleLoop(DefaultFolder); });
    on(p->defaultSequential, [this] { sequentialPlay(DefaultFolder); });
    on(p->defaultRandom, [this] { randomPlay(DefaultFolder); });
    on(p->defaultPrevious, [this] { previousTrack(DefaultFolder); });
    on(p->defaultNext, [this] { nextTrack(DefaultFolder); });
    on(p->defaultFolder, [this] { chooseFolder(DefaultFolder); });
    on(p->timedSequential, [this] { sequentialPlay(TimedFolder); });
    on(p->timedRandom, [this] { randomPlay(TimedFolder); });
    on(p->timedPrevious, [this] { previousTrack(TimedFolder); });
    on(p->timedNext, [this] { nextTrack(TimedFolder); });
    on(p->timedFolder, [this] { chooseFolder(TimedFolder); });
    // A double-click starts sequential play from the view's current row.
    connect(p->ListView1, &QTreeWidget::itemDoubleClicked, this,
            [this] { sequentialPlay(MusicList); });
    connect(p->DefaultListBox1, &QListWidget::itemDoubleClicked, this,
            [this] { sequentialPlay(DefaultFolder); });
    connect(p->Listbox1, &QListWidget::itemDoubleClicked, this,
            [this] { sequentialPlay(TimedFolder); });
}

MusicLibrary::~MusicLibrary() {
    // The pages are deleted here only when no parent owns them; otherwise their parent does.
    if (pages_ && !pages_->parent()) delete pages_.data();
}

void MusicLibrary::status(int panel, const QString& text) {
    // Without a status callback the text is dropped.
    if (status_) status_(panel, text);
}

int MusicLibrary::pick(int count) const {
    return services_.randomIndex(count);
}

// ---------------------------------------------------------------- folders

void MusicLibrary::setFolders(const QString& defaultFolder, const QString& timedFolder) {
    auto existing = [this](const QString& f) {
        // A blank, whitespace-only or non-directory folder falls back to the program directory;
        // for example "  " gives programDir.
        return !f.trimmed().isEmpty() && QFileInfo(f).isDir() ? f : services_.programDir;
    };
    default_.setFolder(existing(defaultFolder));
    timed_.setFolder(existing(timedFolder));
    // Lists are filled before hints and loudness, which read the folders' paths and the views'
    // rows.
    default_.showIn(pages_->DefaultListBox1);
    timed_.showIn(pages_->Listbox1);
    setHint(DefaultFolder, QStringLiteral("默认目录"));
    setHint(TimedFolder, QStringLiteral("当前目录"));
    measureAndShowLoudness(DefaultFolder);
    measureAndShowLoudness(TimedFolder);
}

void MusicLibrary::setTimedFolder(const QString& folder, const QString& hintPrefix) {
    // Unlike setFolders, the folder is used as given, with no fallback.
    timed_.setFolder(folder);
    timed_.showIn(pages_->Listbox1);
    setHint(TimedFolder, hintPrefix);
    measureAndShowLoudness(TimedFolder);
}

void MusicLibrary::setHint(Source source, const QString& prefix) {
    // Only folder sources have a view and a path label; for MusicList both stay untouched.
    if (QListWidget* v = viewOf(source)) v->setToolTip(prefix + folderOf(source)->folder());
    QLabel* path = source == DefaultFolder ? pages_->DefaultPath
                   : source == TimedFolder ? pages_->TimedPath
                                           : nullptr;
    if (path) {
        path->setText(QDir::toNativeSeparators(folderOf(source)->folder()));
        path->setToolTip(path->text());
    }
}

void MusicLibrary::chooseFolder(Source source) {
    FolderList* folder = folderOf(source);
    if (!folder) return;
    const QString chosen =
        services_.prompter->chooseFolder(QStringLiteral("选择目录"), folder->folder());
    // An empty result, such as a cancelled dialog, leaves the folder and preferences unchanged.
    if (chosen.isEmpty()) return;
    folder->setFolder(chosen);
    folder->showIn(viewOf(source));
    core::Preferences prefs = services_.preferences();
    // The default folder is saved under DefaultMusicPath and the timed one under MusicPath.
    if (source == DefaultFolder) {
        setHint(source, QStringLiteral("默认目录"));
        prefs.writeString(core::pref::DefaultMusicPath, chosen);
    } else {
        setHint(source, QStringLiteral("当前目录"));
        prefs.writeString(core::pref::MusicPath, chosen);
    }
}

QString MusicLibrary::entryFolder(const QString& filepath) {
    // The folder is the text after the two-character marker, at most 145 characters, trimmed; for
    // "xx目录 C:\a " the marker is at 2 and the result is "C:\a". Without the marker the result is
    // empty.
    const qsizetype at = filepath.indexOf(QStringLiteral("目录"));
    if (at < 0) return {};
    return filepath.mid(at + 2, 145).trimmed();
}

// ---------------------------------------------------------------- sources

FolderList* MusicLibrary::folderOf(Source source) {
    // MusicList has no folder list, so callers must handle null.
    if (source == DefaultFolder) return &default_;
    if (source == TimedFolder) return &timed_;
    return nullptr;
}

QListWidget* MusicLibrary::viewOf(Source source) const {
    if (!pages_) return nullptr;
    if (source == DefaultFolder) return pages_->DefaultListBox1;
    if (source == TimedFolder) return pages_->Listbox1;
    return nullptr;
}

int MusicLibrary::trackCount(Source source) {
    if (source == MusicList) return pages_ ? pages_->ListView1->topLevelItemCount() : 0;
    FolderList* folder = folderOf(source);
    if (!folder) return 0;
    // The folder may change while the program runs; its list follows it.
    if (folder->refresh()) folder->showIn(viewOf(source));
    return folder->count();
}

QString MusicLibrary::trackPath(Source source, int index) {
    if (source == MusicList) {
        QTreeWidgetItem* item = pages_ ? pages_->ListView1->topLevelItem(index) : nullptr;
        // The played path is column 1; an index out of range gives no item and an empty path.
        return item ? item->text(1) : QString();
    }
    FolderList* folder = folderOf(source);
    return folder ? folder->path(index) : QString();
}

int MusicLibrary::currentIndex(Source source) const {
    if (!pages_) return -1;
    if (source == MusicList) {
        QTreeWidgetItem* item = pages_->ListView1->currentItem();
        // -1 means no current row in either kind of view.
        return item ? pages_->ListView1->indexOfTopLevelItem(item) : -1;
    }
    QListWidget* v = viewOf(source);
    return v ? v->currentRow() : -1;
}

void MusicLibrary::makeCurrent(Source source, int index) {
    if (!pages_) return;
    if (source == MusicList) {
        if (QTreeWidgetItem* item = pages_->ListView1->topLevelItem(index))
            pages_->ListView1->setCurrentItem(item);
    } else if (QListWidget* v = viewOf(source); v && index >= 0 && index < v->count()) {
        v->setCurrentRow(index);
    }
}

QString MusicLibrary::modeText(const char* mode, Source source) const {
    return QString::fromUtf8(mode) + QLatin1Char('-') + QString::fromUtf8(sourceName(source));
}

// ---------------------------------------------------------------- music list

void MusicLibrary::getfilelist() {
    // Rebuilds the tree from the store's rows in their order, putting the id in hidden column 2,
    // then measures loudness for the whole list.
    QTreeWidget* view = pages_->ListView1;
    view->clear();
    for (const MusicListRow& row : store_.rows()) {
        auto* item = new QTreeWidgetItem(view);
        item->setText(0, row.filename);
        item->setText(1, row.filepath);
        item->setText(2, QString::number(row.id));
    }
    measureAndShowLoudness(MusicList);
}

void MusicLibrary::measureAndShowLoudness(Source source) {
    if (!services_.loudness) return;
    QStringList paths;
    const int n = trackCount(source);
    // All paths are measured in one call; showLoudness then refreshes every view, not only this
    // source.
    for (int i = 0; i < n; ++i) paths << trackPath(source, i);
    services_.loudness->measure(paths);
    showLoudness();
}

void MusicLibrary::showLoudness() {
    if (!services_.loudness || !pages_) return;
    const core::LoudnessLibrary& loudness = *services_.loudness;
    QTreeWidget* tree = pages_->ListView1;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        item->setText(3, loudness.describe(item->text(1)));
    }
    for (Source source : {DefaultFolder, TimedFolder}) {
        QListWidget* view = viewOf(source);
        const FolderList* folder = folderOf(source);
        for (int i = 0; i < view->count(); ++i) {
            // Row i of a folder view takes the description of the folder's path i; with none, it
            // takes the view's folder hint.
            const QString text = loudness.describe(folder->path(i));
            view->item(i)->setToolTip(text.isEmpty() ? view->toolTip() : text);
        }
    }
}

void MusicLibrary::addSongs() {
    const QStringList files = services_.prompter->chooseFiles(
        QStringLiteral("添加歌曲"),
        QStringLiteral("音频文件(*.WAV,*.MP3,*.WMA,*.MID) (*.WAV *.MP3 *.WMA *.MID *.wav *.mp3 "
                       "*.wma *.mid)"));
    bool added = false;
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        // Names that are blank after trimming are skipped; paths are stored with native
        // separators, and the tree is rebuilt only if at least one append succeeded.
        if (name.trimmed().isEmpty()) continue;
        added |= store_.append(name, QDir::toNativeSeparators(file));
    }
    if (added) getfilelist();
}

void MusicLibrary::clearSong() {
    QTreeWidget* view = pages_->ListView1;
    QTreeWidgetItem* item = view->currentItem();
    if (!item) return;
    // The id comes back from hidden column 2; the row leaves the view only once the store has
    // removed it, so both stay in step.
    if (!store_.remove(item->text(2).toLongLong())) return;
    delete view->takeTopLevelItem(view->indexOfTopLevelItem(item));
}

void MusicLibrary::clearAll() {
    // Nothing to delete: return before the confirmation prompt.
    if (store_.rows().empty()) return;
    if (!services_.prompter->askyesno(QStringLiteral("真的要删除全部列表?"))) return;
    if (store_.removeAll()) pages_->ListView1->clear();
}

// ---------------------------------------------------------------- manual commands

QString MusicLibrary::chosenTrack(Source source) {
    // The music list uses its current row as it is, so with no current row the path is empty.
    // Folders fall back to row 0 and store the row in listindex, so previous and next go on from
    // it.
    if (source == MusicList) return trackPath(source, currentIndex(source));
    const int index = std::max(currentIndex(source), 0);
    makeCurrent(source, index);
    listindex = index;
    return trackPath(source, index);
}

void MusicLibrary::singlePlay(Source source) {
    // Single play and loop do not apply to the timed folder.
    if (source == TimedFolder || trackCount(source) == 0) return;
    const QString path = chosenTrack(source);
    // Only music-list paths are checked here, after the channel resolves the stored path.
    if (source == MusicList && !fileExists(channel_.resolved(path))) {
        services_.prompter->showwarning(path + QStringLiteral(" 文件不存在!"));
        return;
    }
    // Clearing both list modes keeps Timer2Timer from moving on after this track.
    seqplay = randplay = false;
    status(1, modeText("单曲播放", source));
    channel_.setmanualplay();
    channel_.bassplay(path, channel_.bar()->TrackBar4->value());
}

void MusicLibrary::singleLoop(Source source) {
    if (source == TimedFolder || trackCount(source) == 0) return;
    const QString path = chosenTrack(source);
    channel_.loopfile = path;
    if (!fileExists(channel_.resolved(path))) {
        services_.prompter->showwarning(path + QStringLiteral(" 文件不存在!"));
        return;
    }
    channel_.bar()->Label31->setVisible(true);
    if (platform::Timer* t5 = channel_.loopEndWatch()) t5->stop();
    channel_.Cycle_timer().start();
    seqplay = randplay = false;
    channel_.setmanualplay();
    status(1, modeText("单曲循环", source));
    channel_.bassplay1(path, channel_.bar()->TrackBar4->value());
    channel_.cycleplay = channel_.hasStream();  // a file that did not open is not retried
}

void MusicLibrary::sequentialPlay(Source source) {
    const int count = trackCount(source);
    if (count == 0) return;
    int start = currentIndex(source);
    // No current row: the music list goes back to the remembered listindex, folders to row 0. A
    // remembered 7 on a list of 5 tracks becomes 0 on the next line.
    if (start < 0) start = source == MusicList ? listindex : 0;
    if (start < 0 || start >= count) start = 0;  // a remembered index the list no longer has
    // manualplay is set before playTrack; Timer2Timer reads it to decide whether the list starts
    // over at its end.
    channel_.manualplay = true;
    listsource = source;
    listindex = start;
    makeCurrent(source, start);
    seqplay = true;
    randplay = false;
    status(1, modeText("顺序播放", source));
    playTrack(source, start, channel_.bar()->TrackBar4->value());
    channel_.setmanualplay();
}

void MusicLibrary::randomPlay(Source source) {
    const int count = trackCount(source);
    if (count == 0) return;
    channel_.manualplay = true;
    listsource = source;
    randplay = true;
    seqplay = false;
    const int index = pick(count);
    makeCurrent(source, index);
    status(1, modeText("随机播放", source));
    playTrack(source, index, channel_.bar()->TrackBar4->value());
    channel_.setmanualplay();
}

void MusicLibrary::previousTrack(Source source) {
    if (source == MusicList) return;
    const int count = trackCount(source);
    if (count == 0) return;
    listsource = source;
    channel_.manualplay = true;
    // Steps back without wrapping: with 5 tracks, 3 becomes 2, 0 stays 0 and a stale 9 becomes 4.
    listindex = std::clamp(listindex - 1, 0, count - 1);
    makeCurrent(source, listindex);
    seqplay = true;
    randplay = false;
    playTrack(source, listindex, channel_.bar()->TrackBar4->value());
    channel_.setmanualplay();
}

void MusicLibrary::nextTrack(Source source) {
    if (source == MusicList) return;
    const int count = trackCount(source);
    if (count == 0) return;
    listsource = source;
    channel_.manualplay = true;
    // Steps forward and wraps: with 5 tracks, 4 becomes 0, 2 becomes 3, and a negative index
    // restarts at 0.
    listindex = listindex >= count - 1 || listindex < 0 ? 0 : listindex + 1;
    makeCurrent(source, listindex);
    seqplay = true;
    randplay = false;
    playTrack(source, listindex, channel_.bar()->TrackBar4->value());
    channel_.setmanualplay();
}

// ---------------------------------------------------------------- timetable starts

void MusicLibrary::startListSequential(const QString& endTime, int volume) {
    // Timetable starts keep the entry's volume in itemvolume for the tracks that follow, and set
    // the end day to today for pastEnd; manualplay is left as it is, and together with listloop it
    // decides whether the list starts over at its end.
    if (trackCount(MusicList) == 0) return;
    listsource = MusicList;
    seqplay = true;
    randplay = false;
    makeCurrent(MusicList, 0);
    channel_.itemvolume = volume;
    playTrack(MusicList, 0, volume);
    listindex = 0;
    playendtime = endTime;
    playendday = services_.clock->now().date();
}

void MusicLibrary::startFolderSequential(const QString& folder, const QString& endTime,
                                         int volume) {
    // The folder is loaded before counting; an empty folder returns with the play state untouched.
    setTimedFolder(folder, QStringLiteral("播放目录"));
    if (trackCount(TimedFolder) == 0) return;
    listsource = TimedFolder;
    seqplay = true;
    randplay = false;
    channel_.itemvolume = volume;
    makeCurrent(TimedFolder, 0);
    playTrack(TimedFolder, 0, volume);
    channel_.setRunningButtons();
    channel_.bar()->Label31->setVisible(true);
    if (platform::Timer* t5 = channel_.loopEndWatch()) t5->stop();
    channel_.cycleplay = false;
    channel_.Cycle_timer().start();
    listindex = 0;
    playendtime = endTime;
    playendday = services_.clock->now().date();
}

void MusicLibrary::startListRandom(const QString& endTime, int volume) {
    const int count = trackCount(MusicList);
    if (count == 0) return;
    listsource = MusicList;
    randplay = true;
    seqplay = false;
    const int index = pick(count);
    makeCurrent(MusicList, index);
    channel_.itemvolume = volume;
    playTrack(MusicList, index, volume);
    playendtime = endTime;
    playendday = services_.clock->now().date();
}

void MusicLibrary::startFolderRandom(const QString& folder, const QString& endTime, int volume) {
    setTimedFolder(folder, QStringLiteral("当前目录"));
    const int count = trackCount(TimedFolder);
    if (count == 0) return;
    listsource = TimedFolder;
    randplay = true;
    seqplay = false;
    const int index = pick(count);
    makeCurrent(TimedFolder, index);
    channel_.itemvolume = volume;
    playTrack(TimedFolder, index, volume);
    playendtime = endTime;
    playendday = services_.clock->now().date();
}

// ---------------------------------------------------------------- continuation

void MusicLibrary::playTrack(Source source, int index, int volume, bool continuation) {
    const QString path = trackPath(source, index);
    // Every start begins a new list play: tracks that failed before get another chance.
    if (!continuation) failed_.clear();
    // Each start is traced with its source and index when a trace is present.
    if (services_.trace)
        services_.trace->record(QStringLiteral("list.next"),
                                {{"source", static_cast<int>(source)}, {"index", index}});
    // A file that is missing (removed or renamed while the list played) or does not open is
    // reported by the channel and skipped at the next beat.
    channel_.bassplay(path, volume);
    // With no stream the track counts as ended at the next tick, and its path joins failed_ so
    // continuation passes it by.
    skipping_ = !channel_.hasStream();
    if (skipping_) failed_.insert(path);
}

int MusicLibrary::nextUnfailed(Source source, int from, int count) {
    // The first index from `from` on whose path has not failed, or -1; a negative `from` starts at
    // 0. With 4 tracks, path 2 failed and from 2, the result is 3.
    for (int i = std::max(from, 0); i < count; ++i)
        if (!failed_.contains(trackPath(source, i))) return i;
    return -1;
}

bool MusicLibrary::trackEnded() const {
    // Ended either by the channel or because the last start opened no stream and is still waiting
    // to be skipped.
    return channel_.trackEnded() || (skipping_ && !channel_.hasStream());
}

void MusicLibrary::endListPlay() {
    // Clears both modes and skipping_ before stopping, so later ticks start nothing.
    seqplay = randplay = false;
    skipping_ = false;
    channel_.mp3_stopClick();
}

bool MusicLibrary::pastEnd(const QDateTime& now) const {
    // An entry's list ends on the day it started: after midnight its end time of day would
    // open again and let it play through the night.
    if (playendday.isValid() && now.date() > playendday) return true;
    // The times are compared as zero-padded text, which sorts like the times: "18:05:00" is after
    // "18:00:00".
    return now.toString(QStringLiteral("hh:mm:ss")) > playendtime;
}

void MusicLibrary::Timer2Timer() {
    // A listsource outside the three sources counts as an empty list.
    const Source source = static_cast<Source>(listsource);
    const int count =
        (listsource >= MusicList && listsource <= TimedFolder) ? trackCount(source) : 0;
    const bool ended = trackEnded();
    const bool past = pastEnd(services_.clock->now());
    if (seqplay) {
        // Past the end time nothing new starts and the current track plays on; this return also
        // skips the random branch.
        if (past) return;
        if (!ended) return;
        // No tracks left to go on with, or every one has failed in this list play (no retry
        // storm on a list of broken files).
        const int first = count == 0 ? -1 : nextUnfailed(source, 0, count);
        if (first < 0) {
            endListPlay();
            return;
        }
        // Otherwise the next unfailed track after listindex plays. With 3 tracks, none failed and
        // listindex 2, none follows, so the list starts over at the first unfailed track when it
        // loops or is manual, and stops otherwise.
        if (const int next = nextUnfailed(source, listindex + 1, count); next >= 0) {
            listindex = next;
            makeCurrent(source, listindex);
            playTrack(source, listindex, channel_.itemvolume, true);
        } else {
            // Row 0 becomes current even when the list stops.
            makeCurrent(source, 0);
            if (listloop || channel_.manualplay) {
                listindex = first;
                makeCurrent(source, first);
                playTrack(source, first, channel_.itemvolume, true);
            } else {
                channel_.mp3_stopClick();
            }
        }
    }
    if (randplay && !past && ended) {
        std::vector<int> candidates;
        // Any unfailed track is a candidate, the one just played included.
        for (int i = 0; i < count; ++i)
            if (!failed_.contains(trackPath(source, i))) candidates.push_back(i);
        if (candidates.empty()) {
            endListPlay();
            return;
        }
        listindex = candidates[static_cast<std::size_t>(pick(static_cast<int>(candidates.size())))];
        makeCurrent(source, listindex);
        playTrack(source, listindex, channel_.itemvolume, true);
    }
}

}  // namespace bells

#include "moc_musiclibrary.cpp"
