/*
 * Runs today's bells. The constructor wires the 100 ms due timer playmp3 and the one-second loop
 * watch Timer5 to the channel, and builds the side panel, the grid view and the grid menu.
 * getschlist and Comb1Change read the chosen timetable's entries through openEntries.
 * getsgrid2data copies them into grid_, and chkhaveplayed marks rows that are already over. Each
 * playmp3 beat reads the clock once, runs dueCheck, which starts unmarked open rows through
 * autoplayrow and playschrow or stops playback when no window is open, and then rests the timer
 * until the next entry time or date. activeRow_, with its saved start and day, records which row's
 * bell holds the channel, and bellEnded clears it however the bell ends.
 */
#include "speaker/bellschedule/bellscheduler.h"

#include "common/safeopen.h"
#include "common/timetext.h"
#include "controls/grids.h"
#include "controls/icons.h"
#include "platform/clock/clock.h"
#include "platform/clock/moments.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "speaker/bells/channelbar.h"
#include "speaker/bells/musiclibrary.h"
#include "speaker/bells/playbackchannel.h"
#include "speaker/bellschedule/fchangtime.h"
#include "speaker/bellschedule/pictures.h"
#include "speaker/bellschedule/times.h"
#include "speaker/core/dm.h"
#include "speaker/core/services.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableView>
#include <QToolButton>

namespace bellschedule {

namespace {

// Weather and play-model texts are compared with the grid cells exactly as stored, with no
// trimming; only kFolderPrefix is matched as a prefix.
const QString kOnlyRainy = QStringLiteral("仅雨天");
const QString kOnlySunny = QStringLiteral("仅晴天");
const QString kSingle = QStringLiteral("单曲播放");
const QString kSequential = QStringLiteral("顺序播放");
const QString kRandom = QStringLiteral("随机播放");
const QString kFolderPrefix = QStringLiteral("目录");
const QString kMusicList = QStringLiteral("播放列表框音乐");

// Makes an auto-raised tool button with a 24 px icon and its text beside it; the object name lets
// the button be found by name.
QToolButton* button(QWidget* parent, const char* name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

}  // namespace

// Both timers are children of this object and go with it. Every channel signal that ends a bell is
// routed through bellEnded, so activeRow_ is cleared whichever way the bell stops.
BellScheduler::BellScheduler(core::Services& services, core::DM& dm,
                             bells::PlaybackChannel& channel, bells::MusicLibrary& library,
                             BellWidgets widgets, BellState state, QObject* parent)
    : QObject(parent),
      playmp3(new platform::Timer(*services.clock, kDueIntervalMs, this)),
      Timer5(new platform::Timer(*services.clock, kLoopWatchIntervalMs, this)),
      services_(services),
      dm_(dm),
      channel_(channel),
      library_(library),
      widgets_(std::move(widgets)),
      state_(state),
      grid_(this) {
    setObjectName(QStringLiteral("BellScheduler"));
    playmp3->setObjectName(QStringLiteral("playmp3"));
    Timer5->setObjectName(QStringLiteral("Timer5"));
    connect(playmp3, &platform::Timer::timeout, this, &BellScheduler::playmp3Timer);
    connect(Timer5, &platform::Timer::timeout, this, &BellScheduler::Timer5Timer);
    // The channel holds Timer5 as its loop-end watch; the destructor sets it back to null before
    // the timer is destroyed.
    channel_.setLoopEndWatch(Timer5);
    platform::wakeOnChange(grid_, *playmp3);
    // A new stream wakes playmp3: after a "window" stop dueCheck rests only while no stream
    // exists, so a stream that starts later must cut that rest short.
    connect(&channel_, &bells::PlaybackChannel::streamOpened, playmp3, &platform::Timer::wake);
    // Another command that takes or stops the channel ends the bell that had it.
    connect(&channel_, &bells::PlaybackChannel::manualModeSet, this,
            [this] { bellEnded("replaced"); });
    connect(&channel_, &bells::PlaybackChannel::stopCommand, this,
            [this] { bellEnded("stopped"); });
    connect(&channel_, &bells::PlaybackChannel::streamTaken, this,
            [this] { bellEnded("replaced"); });
    // Timer5 is stopped first so the watch does not fire again on a loop that is over. The reason
    // is turned into Latin-1 only for this call's trace.
    connect(&channel_, &bells::PlaybackChannel::loopBroken, this, [this](const QString& reason) {
        Timer5->stop();
        bellEnded(reason.toLatin1().constData());
    });

    // The side panel: timetable editing and the three state buttons.
    panel_ = new QWidget;
    // panel_ has no parent until the page places it; the destructor deletes it only if nobody
    // adopted it, and QPointer turns null if the page deletes it first.
    panel_->setObjectName(QStringLiteral("BellPanel"));
    auto* row = new QHBoxLayout(panel_);
    row->setContentsMargins(0, 0, 0, 0);
    SpeedButton6 = button(panel_, "SpeedButton6", QStringLiteral("时间表编辑"));
    SpeedButton6->setText(QStringLiteral("时间表编辑"));
    SpeedButton6->setIcon(controls::themedIcon(controls::Glyph::Edit));
    SpeedButton6->setAutoRaise(false);
    ToolButton2 = button(panel_, "ToolButton2", QStringLiteral("已锁定"));
    ToolButton3 = button(panel_, "ToolButton3", QStringLiteral("天气状况，锁定状态下不能更改"));
    ToolButton5 = button(panel_, "ToolButton5", QStringLiteral("锁定状况下不能更改"));
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton6), static_cast<QWidget*>(ToolButton2),
                       static_cast<QWidget*>(ToolButton3), static_cast<QWidget*>(ToolButton5)})
        row->addWidget(w);
    // Every hook may be unset; each one is tested before the call, so an unset hook makes its
    // button or menu item do nothing.
    connect(SpeedButton6, &QToolButton::clicked, this, [this] {
        if (openTimetables) openTimetables();
    });
    connect(ToolButton2, &QToolButton::clicked, this, &BellScheduler::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &BellScheduler::ToolButton3Click);
    connect(ToolButton5, &QToolButton::clicked, this, &BellScheduler::ToolButton5Click);

    // The menu has no parent unless a grid view exists; the destructor deletes it only in that
    // case.
    gridMenu = new QMenu;
    gridMenu->setObjectName(QStringLiteral("PopupMenu2"));
    auto item = [this](const char* name, const QString& caption) {
        QAction* a = gridMenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    N_addentry = item("N_addentry", QStringLiteral("增加铃声"));
    N_manualtest = item("N_manualtest", QStringLiteral("手动试听"));
    N_shifttimes = item("N_shifttimes", QStringLiteral("临时变更作息时间"));
    N_tempedit = item("N_tempedit", QStringLiteral("临时修改当前时间"));
    connect(N_addentry, &QAction::triggered, this, [this] {
        if (addEntry) addEntry();
    });
    // currentRow gives 0 when nothing is selected; playRow refuses 0 and manualTest stays silent
    // for it.
    connect(N_manualtest, &QAction::triggered, this, [this] { manualTest(currentRow()); });
    connect(N_shifttimes, &QAction::triggered, this, &BellScheduler::openShiftDialog);
    connect(N_tempedit, &QAction::triggered, this, &BellScheduler::openTempEdit);

    // The view is optional: without it the grid still works as the model the scheduler reads, but
    // nothing shows it and no context menu opens.
    if (QTableView* view = widgets_.SGrid2) {
        // The Qt::Popup flag keeps the menu a popup window while tying its lifetime to the view.
        gridMenu->setParent(view, Qt::Popup);
        view->setModel(&grid_);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        // Every column whose width is 0 is hidden.
        for (int c = 0; c < BellGrid::ColumnCount; ++c)
            view->setColumnHidden(c, BellGrid::columnWidth(c) == 0);
        // The file column takes what the others leave, so the week fits a small screen.
        controls::fitGrid(view, BellGrid::ColFile);
        // Teal with white text.
        QPalette pal = view->palette();
        pal.setColor(QPalette::Base, QColor(0, 128, 128));
        pal.setColor(QPalette::Text, Qt::white);
        view->setPalette(pal);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scroll area the requested position is in viewport coordinates, so it is mapped
        // from the viewport, not from the view.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            gridMenu->popup(view->viewport()->mapToGlobal(at));
        });
    }
    // The selector stays disabled until unlocking; setLocked below keeps it that way.
    if (QComboBox* c = widgets_.Comb1) {
        c->setEnabled(false);
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Comb1Change(); });
    }
    // The scheduler starts locked. playmp3 is started last, so its first beat finds all wiring
    // done.
    setLocked(true);
    showStatePictures();
    playmp3->start();
}

BellScheduler::~BellScheduler() {
    channel_.setLoopEndWatch(nullptr);
    // Deleted only when still unparented; a placed panel belongs to its parent.
    if (panel_ && !panel_->parent()) delete panel_.data();
    if (!gridMenu->parent()) delete gridMenu;
}

void BellScheduler::status(int panel, const QString& text) {
    if (widgets_.setStatusText) widgets_.setStatusText(panel, text);
}

// Opens the file on the engine and releases it at once: a handle below kFirstHandle means it did
// not open. With no engine nothing is playable.
bool BellScheduler::playable(const QString& path) const {
    platform::AudioEngine* engine = channel_.engine();
    if (!engine) return false;
    const platform::AudioHandle handle = engine->openFile(path);
    if (handle < platform::AudioEngine::kFirstHandle) return false;
    engine->release(handle);
    return true;
}

// Empty and absolute paths are kept as they are; a relative one is appended to programDir as plain
// text.
QString BellScheduler::resolvePath(const QString& path) const {
    if (path.isEmpty() || QDir::isAbsolutePath(path)) return path;
    return services_.programDir + path;
}

// ---------------------------------------------------------------- timetable and grid

void BellScheduler::getschlist() {
    // Comb1 is required and is used without a null check.
    QComboBox* combo = widgets_.Comb1;
    {
        // The blocker keeps clear, addItem and setCurrentIndex from raising currentIndexChanged,
        // which would run Comb1Change once for each step; the entries are opened once, afterwards.
        const QSignalBlocker quiet(combo);
        combo->clear();
        auto& timetables = dm_.Q_scheduling();  // in id order
        timetables.requery();
        const int column = timetables.fieldIndex(QStringLiteral("scheduling"));
        for (int row = 0; row < timetables.recordCount(); ++row) {
            const QVariant name = timetables.value(row, column);
            // Null names are skipped, so a combo position can differ from the dataset row;
            // schindex counts combo positions.
            if (!name.isNull()) combo->addItem(name.toString());
        }
        // A saved index out of range falls back to 0; for example, 5 with three timetables. With
        // an empty combo, setCurrentIndex(0) leaves no item selected and the name below is empty.
        if (state_.schindex >= combo->count() || state_.schindex < 0) state_.schindex = 0;
        combo->setCurrentIndex(state_.schindex);
    }
    state_.schname = combo->currentText();
    // Only the entries are read here; the grid keeps its old rows until getsgrid2data runs.
    openEntries();
}

void BellScheduler::openEntries() {
    core::Dataset& entries = dm_.Q_mp3();
    // The SQL is set only when it differs, so an open dataset is not re-prepared on each call.
    if (entries.sql() != core::DM::mp3Sql) entries.setSql(core::DM::mp3Sql);
    // Parameter binding: blanks, quotes and any characters in a name are taken as they are.
    entries.setParam(QStringLiteral("aa"), ringingTimetable().trimmed());
    // An open dataset is requeried with the new parameter; otherwise it is opened.
    if (entries.isOpen())
        entries.requery();
    else
        entries.open();
}

// A special day's timetable takes precedence over the selected one.
QString BellScheduler::ringingTimetable() const {
    return dayTimetable_.isEmpty() ? state_.schname : dayTimetable_;
}

void BellScheduler::setDayTimetable(const QString& name) {
    // Setting a day timetable that resolves to the same ringing timetable, such as one equal to
    // schname, only stores the name and re-reads nothing.
    if (name == dayTimetable_) return;
    const QString from = ringingTimetable();
    dayTimetable_ = name;
    const QString to = ringingTimetable();
    if (to == from) return;
    services_.trace->record(QStringLiteral("timetable.switch"),
                            {{"from", from}, {"to", to}, {"reason", "special"}});
    // The entries are re-read, the grid is rebuilt with every mark cleared, passed rows are marked
    // again, and playmp3 wakes so the new windows are checked at once.
    openEntries();
    getsgrid2data();
    chkhaveplayed();
    playmp3->wake();
}

void BellScheduler::Comb1Change() {
    // currentIndex is -1 for an empty combo; max keeps schindex at 0 or above.
    state_.schindex = std::max(0, widgets_.Comb1->currentIndex());
    state_.schname = widgets_.Comb1->currentText();
    openEntries();
    getsgrid2data();
    chkhaveplayed();
}

void BellScheduler::getsgrid2data() {
    core::Dataset& entries = dm_.Q_mp3();
    // A closed dataset gives an empty grid, with only the header row.
    const int n = entries.isOpen() ? entries.recordCount() : 0;
    grid_.setEntryRows(n);
    // Grid row r + 1 holds dataset row r; cellsOf clears each mark, so rows whose windows are
    // still open can start again on the next check.
    for (int r = 0; r < n; ++r) grid_.setRow(r + 1, BellGrid::cellsOf(entries, r));
    // A bell that plays goes on; its events keep the row it started from.
    reportInvalidTimes();
}

void BellScheduler::readClock() {
    // syncTick_ is -1 on the first call and after clockStepped; a tick lower than the last sync
    // also forces a fresh wall-clock read.
    const qint64 tick = services_.clock->tickMs();
    // The wall clock is read at most once a second (reading it costs a time-zone check);
    // in between the monotonic tick carries it on, so a clock change is seen within a second.
    if (syncTick_ < 0 || tick < syncTick_ || tick - syncTick_ >= 1000) {
        const QDateTime now = services_.clock->now();
        syncTick_ = tick;
        syncEpochMs_ = now.toMSecsSinceEpoch();
        syncMs_ = now.time().msecsSinceStartOfDay();
        syncDate_ = now.date();
    }
    constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
    // Between reads the monotonic tick is added to the synced time. Example: a sync at
    // 23:59:59.500 gives syncMs_ 86399500; 700 ms later ms is 86400200, which reaches kDayMs, so
    // the date moves to the next day and the second is 0, shown as "00:00:00".
    const qint64 ms = syncMs_ + (tick - syncTick_);
    nowEpochMs_ = syncEpochMs_ + (tick - syncTick_);
    nowDate_ = ms >= kDayMs ? syncDate_.addDays(1) : syncDate_;
    // The weekdayOf hook lets a date ring another weekday's bells; without it Qt's dayOfWeek gives
    // 1 for Monday to 7 for Sunday.
    nowDay_ = weekdayOf ? weekdayOf(nowDate_) : nowDate_.dayOfWeek();
    const int second = int((ms % kDayMs) / 1000);
    // The text is rebuilt only when the second changes, so most 100 ms beats build no string.
    if (second != nowSecond_) {
        nowSecond_ = second;
        nowText_ =
            QTime::fromMSecsSinceStartOfDay(second * 1000).toString(QStringLiteral("hh:mm:ss"));
    }
}

// Each call reads the clock, so nowDate_ and nowDay_ match the text returned.
const QString& BellScheduler::nowText() {
    readClock();
    return nowText_;
}

void BellScheduler::reportInvalidTimes() {
    int first = 0, count = 0;
    QString firstText;
    // Every invalid row is traced, but the status bar names only the first one. Example: rows 2
    // and 5 invalid gives row 2's name and times, followed by the count 2.
    for (int r = 1; r <= grid_.entryRows(); ++r) {
        const BellGrid::WindowProblem problem = grid_.windowProblem(r);
        if (problem.ok()) continue;
        if (++count == 1) {
            first = r;
            firstText = problem.text;
        }
        services_.trace->record(QStringLiteral("bell.invalid"),
                                {{"row", r},
                                 {"name", grid_.cell(r, BellGrid::ColName)},
                                 {"playtime", grid_.cell(r, BellGrid::ColStart)},
                                 {"endtime", grid_.cell(r, BellGrid::ColEnd)},
                                 {"reason", problem.reason}});
    }
    if (count == 0) return;
    QString text =
        QStringLiteral("铃声“%1”（%2–%3）：%4，不播放")
            .arg(grid_.cell(first, BellGrid::ColName), grid_.cell(first, BellGrid::ColStart),
                 grid_.cell(first, BellGrid::ColEnd), firstText);
    if (count > 1) text += QStringLiteral("（共 %1 个铃声时间无效）").arg(count);
    status(3, text);
}

void BellScheduler::chkhaveplayed() {
    // Nothing is marked while paused, on a day without bells, or with an empty grid.
    if (!state_.bellrunning || grid_.entryRows() == 0 || state_.nomusicday) return;
    const QString now = nowText();
    // "hh:mm:ss" texts sort as times, so now > end means the window is over; an empty end cell
    // counts as passed. Marked rows keep their mark, and the weekday column is not checked, so
    // rows for other days are marked too.
    for (int r = 1; r <= grid_.entryRows(); ++r) {
        if (!(now > grid_.cell(r, BellGrid::ColEnd)) || !grid_.cell(r, BellGrid::ColMark).isEmpty())
            continue;
        const QString& weather = grid_.cell(r, BellGrid::ColWeather);
        // An entry meant only for the other weather is marked kCross, not kTick.
        const bool other = state_.sunnymode ? weather == kOnlyRainy : weather == kOnlySunny;
        grid_.setCell(r, BellGrid::ColMark, other ? BellGrid::kCross : BellGrid::kTick);
    }
}

bool BellScheduler::canShift(int minutes) const {
    // All or nothing: one start or end time that would leave its day refuses the whole shift.
    for (int r = 1; r <= grid_.entryRows(); ++r)
        for (int col : {int(BellGrid::ColStart), int(BellGrid::ColEnd)})
            if (!common::shiftStaysInDay(grid_.cell(r, col), minutes)) return false;
    return true;
}

void BellScheduler::shiftTimes(int minutes) {
    // So a shift is never partial: either every time moves or none does.
    if (!canShift(minutes)) return;
    for (int r = 1; r <= grid_.entryRows(); ++r) {
        grid_.setCell(r, BellGrid::ColStart,
                      shiftTimeText(grid_.cell(r, BellGrid::ColStart), minutes));
        grid_.setCell(r, BellGrid::ColEnd, shiftTimeText(grid_.cell(r, BellGrid::ColEnd), minutes));
    }
}

// ---------------------------------------------------------------- due check and playing

void BellScheduler::clockStepped() {
    // The next nowText reads the wall clock afresh, and chkhaveplayed marks the windows a forward
    // step jumped over so they do not ring late.
    syncTick_ = -1;
    chkhaveplayed();
}

void BellScheduler::playmp3Timer() {
    // Clock steps and a new date are handled before this beat compares the time.
    if (checkClock) checkClock();
    // One reading of the clock for the check and for the rest after it: a rest worked out
    // from a later reading could pass the moment the check was short of.
    const QString text = nowText();
    // nowEpochMs_ was set by the same readClock as the text, so the check and the rest share one
    // reading.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowEpochMs_);
    // When dueCheck returns false, the timer is not rested and keeps its 100 ms beat.
    if (dueCheck()) restUntilNextChange(text, now);
}

void BellScheduler::restUntilNextChange(const QString& nowText, const QDateTime& now) {
    // The check can only act again when the set of open windows changes (at the next entry
    // time) or on a new date; whatever else it reads wakes the timer when it changes: the
    // rows, the state buttons and the day's flags, a clock step, a stream taking the channel.
    qint64 next = platform::moments::nextDate(now);
    // The rest runs until the next date by default; only when bells can ring does the next entry
    // time shorten it. With no entry time left today, nextBound is empty and the date alone
    // decides.
    if (state_.bellrunning && grid_.entryRows() != 0 && !state_.nomusicday) {
        const QString bound = grid_.nextBound(nowText);
        if (!bound.isEmpty()) next = std::min(next, platform::moments::nextTextChange(now, bound));
    }
    playmp3->restUntilWall(next);
}

bool BellScheduler::dueCheck() {
    // true: there is nothing to watch, so the timer may rest until a wake or the next date.
    if (!state_.bellrunning || grid_.entryRows() == 0 || state_.nomusicday) return true;
    // The text playmp3Timer read is reused, so this check compares the same reading the rest is
    // worked out from.
    const QString now = nowText_;  // as read by playmp3Timer
    // A copy: starting a bell may change the grid.
    const std::vector<int> open = grid_.openRows(now);
    // steppedBack example: a bell started at "08:00:00" today, and the clock is set back to
    // "07:59:30". No window holds now, but the bell goes on and is looked at every beat.
    if (open.empty()) {
        // No window is open: automatic playback ends here (the entry's end time). A clock
        // set back before the start of the bell that plays does not cut it: it ends when
        // the clock passes its end again.
        const bool steppedBack = activeRow_ != 0 && nowDate_ == activeDay_ && now <= activeStart_;
        // Manual playback is never cut by a window.
        if (channel_.manualplay) return true;
        if (steppedBack) return false;  // the bell may outlast its window: looked at each beat
        // stopBells traces the active bell's stop, if any, and stops the channel. While a stream
        // remains, the beat keeps looking; without one, playmp3 may rest because streamOpened
        // wakes it.
        stopBells("window");
        // Stopped and released: the next stop would find nothing, until a stream comes.
        return !channel_.hasStream();
    }
    // nowDay_ 1 gives ColMonday (5) and 7 gives ColSunday (11).
    const int today = BellGrid::ColMonday - 1 + nowDay_;  // as read with nowText_
    // When several windows are open, every unmarked row for today starts in row order; each later
    // start replaces the one before, so the last row that plays keeps the channel.
    for (int r : open) {
        // Only an exact kTick in today's column counts; any other text means the row does not ring
        // today.
        if (grid_.cell(r, today) != BellGrid::kTick) continue;
        // A mark set by this check, by autoplayrow or by chkhaveplayed keeps the row from starting
        // again until the grid is rebuilt.
        if (!grid_.cell(r, BellGrid::ColMark).isEmpty()) continue;
        const QString& weather = grid_.cell(r, BellGrid::ColWeather);
        if (state_.sunnymode ? weather == kOnlyRainy : weather == kOnlySunny) {
            grid_.setCell(r, BellGrid::ColMark, BellGrid::kCross);
            services_.trace->record(
                QStringLiteral("bell.skip"),
                {{"row", r}, {"name", grid_.cell(r, BellGrid::ColName)}, {"reason", "weather"}});
            continue;
        }
        // The row is started even if an earlier row started in this same loop.
        autoplayrow(r);
    }
    return true;
}

void BellScheduler::autoplayrow(int row) {
    // Rows outside 1 .. entryRows() are ignored.
    if (row < 1 || row > grid_.entryRows()) return;
    // The channel's background advance is stopped before the bell takes the channel.
    if (platform::Timer* advance = channel_.backgroundAdvance()) advance->stop();
    // Marked before anything plays, so a failure to play still counts as played.
    grid_.setCell(row, BellGrid::ColMark, BellGrid::kTick);
    // Cleared so the window check counts this as automatic playback and can end it.
    channel_.manualplay = false;
    channel_.setRunningButtons();
    status(1, QStringLiteral("自动播放"));
    services_.trace->record(QStringLiteral("bell.start"),
                            {{"row", row},
                             {"name", grid_.cell(row, BellGrid::ColName)},
                             {"file", grid_.cell(row, BellGrid::ColFile)},
                             {"mode", grid_.cell(row, BellGrid::ColModel)},
                             {"volume", grid_.cell(row, BellGrid::ColVolume).toInt()}});
    // The previous bell is saved because failed() clears activeRow_ for this row. Example: row 3
    // plays and row 4's file is missing; activeRow_ becomes 0, differs from 4, and row 3 is
    // restored with no "replaced" stop traced.
    const int previous = activeRow_;
    const QString previousName = activeName_;
    const QString previousStart = activeStart_;
    const QDate previousDay = activeDay_;
    activeRow_ = row;
    activeName_ = grid_.cell(row, BellGrid::ColName);
    activeStart_ = grid_.cell(row, BellGrid::ColStart);
    // activeDay_ takes the date now; the steppedBack test in dueCheck compares it with nowDate_.
    readClock();
    activeDay_ = nowDate_;
    playschrow(row);
    // activeRow_ still equal to row means something of this entry took the channel.
    if (activeRow_ != row) {
        // Nothing of this entry plays: the bell that had the channel goes on.
        activeRow_ = previous;
        activeName_ = previousName;
        activeStart_ = previousStart;
        activeDay_ = previousDay;
    } else if (previous != 0) {
        services_.trace->record(
            QStringLiteral("bell.stop"),
            {{"row", previous}, {"name", previousName}, {"reason", "replaced"}});
    }
}

void BellScheduler::failed(int row, const char* reason, const QString& text) {
    // An empty text leaves the status bar as it is; the fail is still traced.
    if (!text.isEmpty()) status(3, text);
    services_.trace->record(QStringLiteral("bell.fail"),
                            {{"row", row},
                             {"name", grid_.cell(row, BellGrid::ColName)},
                             {"file", grid_.cell(row, BellGrid::ColFile)},
                             {"reason", reason}});
    // Clears activeRow_ only for this row, which is how autoplayrow learns that nothing played.
    if (activeRow_ == row) activeRow_ = 0;
}

void BellScheduler::playschrow(int row) {
    if (row < 1 || row > grid_.entryRows()) return;
    // file and end are copied and model is a reference; cells are read once, before any play call.
    const QString file = grid_.cell(row, BellGrid::ColFile);
    const QString& model = grid_.cell(row, BellGrid::ColModel);
    const bool loop = grid_.cell(row, BellGrid::ColLoop) == BellGrid::kTick;
    const QString end = grid_.cell(row, BellGrid::ColEnd);
    const int volume = grid_.cell(row, BellGrid::ColVolume).toInt();

    // Entries whose file text starts with these two prefixes are not played here; they fail as
    // "not-played" with no status text.
    if (file.startsWith(QStringLiteral("文件")) || file.startsWith(QStringLiteral("电台"))) {
        failed(row, "not-played", QString());
        return;
    }
    if (model == kSingle) {
        // A single file is resolved from its trimmed cell text.
        const QString path = resolvePath(file.trimmed());
        if (common::fileKind(path) == common::FileKind::Missing) {
            failed(row, "missing", QStringLiteral("文件：") + file + QStringLiteral(" 不存在"));
            return;
        }
        // Tried first, so that a file that does not open leaves what plays alone.
        if (!playable(path)) {
            // The channel's failure text for the path goes to the status bar.
            failed(row, "unplayable", bells::PlaybackChannel::failureText(path));
            return;
        }
        channel_.setRunningButtons();
        channel_.bar()->Label31->setVisible(true);
        channel_.bar()->TrackBar3->setMinimum(0);
        // A looping single file starts Timer5 and records its end time and start day. A file that
        // does not loop stops Timer5, which ends any earlier loop watch.
        if (loop) {
            Timer5->start();
            loopendtime = end;
            readClock();
            loopendday = nowDate_;
            channel_.cycleplay = true;
            channel_.loopfile = path;
        } else {
            Timer5->stop();
            channel_.cycleplay = false;
        }
        // Cleared so the library does not go on with a list after this file.
        library_.seqplay = library_.randplay = false;
        channel_.itemvolume = volume;
        // The cell's volume is passed on; toInt gives 0 for a cell that is not a number.
        channel_.bassplay1(path, volume);
        // The loop set up above is undone, so nothing retries every second until the end time.
        if (!channel_.hasStream()) {
            // A file that does not open cannot loop: no retry every second until the end.
            Timer5->stop();
            channel_.cycleplay = false;
            failed(row, "unplayable", QString());  // the channel has said why
        }
        return;
    }
    const bool sequential = model == kSequential;
    // Any model other than the three known texts fails as "not-played".
    if (!sequential && model != kRandom) {
        failed(row, "not-played", QString());
        return;
    }
    // listloop is set only for sequential play; random play leaves it as it was.
    if (sequential) library_.listloop = loop;
    // Folder entries are started first and checked afterwards: no track in TimedFolder means the
    // folder gave nothing to play.
    if (file.startsWith(kFolderPrefix)) {
        const QString folder = resolvePath(bells::MusicLibrary::entryFolder(file));
        if (sequential)
            library_.startFolderSequential(folder, end, volume);
        else
            library_.startFolderRandom(folder, end, volume);
        if (library_.trackCount(bells::MusicLibrary::TimedFolder) == 0)
            failed(row, "empty-folder",
                   QStringLiteral("目录：") + folder + QStringLiteral(" 没有可播放的文件"));
        return;
    }
    // Any other file text means the music list; an empty list fails before anything starts.
    if (library_.trackCount(bells::MusicLibrary::MusicList) == 0) {
        failed(row, "empty-list", QStringLiteral("播放列表框没有歌曲"));
        return;
    }
    if (sequential)
        library_.startListSequential(end, volume);
    else
        library_.startListRandom(end, volume);
}

void BellScheduler::Timer5Timer() {
    // The clock is read through nowText before the test, so nowDate_ below is fresh.
    if (checkClock) checkClock();
    // The end time is on the day the loop started; past midnight it would never come again.
    const QString& now = nowText();
    // Example: loopendtime "08:10:00" on Monday. At "08:10:01" the text has passed it. After
    // midnight "00:00:05" sorts before it, but nowDate_ is later than loopendday, so the loop
    // stops either way. With no day recorded, only the text is compared.
    if (now > loopendtime || (loopendday.isValid() && nowDate_ > loopendday)) {
        Timer5->stop();
        stopBells("loop-end");
        return;
    }
    // Once the file has played out, it restarts from position 0: by the player button for manual
    // play, otherwise by replay.
    if (channel_.trackEnded()) {
        // The file has played out: again from its beginning.
        channel_.bar()->TrackBar3->setValue(0);
        if (channel_.manualplay)
            channel_.mp3_playerClick();
        else
            channel_.replay();
    }
}

void BellScheduler::bellEnded(const char* reason) {
    // With no active bell this does nothing, so repeated stop signals trace one stop only.
    if (activeRow_ == 0) return;
    const int row = activeRow_;
    activeRow_ = 0;
    services_.trace->record(QStringLiteral("bell.stop"),
                            {{"row", row}, {"name", activeName_}, {"reason", reason}});
}

void BellScheduler::stopBells(const char* reason) {
    // bellEnded runs first, so a stop signal the channel sends during mp3_stopClick finds
    // activeRow_ already 0.
    bellEnded(reason);
    channel_.mp3_stopClick();
}

// ---------------------------------------------------------------- buttons

void BellScheduler::setLocked(bool locked) {
    bellocked = locked;
    ToolButton2->setToolTip(locked ? QStringLiteral("已锁定") : QStringLiteral("解锁状态"));
    ToolButton2->setIcon(lockPicture(locked));
    ToolButton2->setText(locked ? QStringLiteral("已锁定") : QStringLiteral("已解锁"));
    // Locking disables the selector and the weather and pause buttons; ToolButton2 stays enabled
    // so that it can unlock.
    if (widgets_.Comb1) widgets_.Comb1->setEnabled(!locked);
    ToolButton3->setEnabled(!locked);
    ToolButton5->setEnabled(!locked);
}

// Each button gets a picture and a text for its state, so that both always change together.
void BellScheduler::showStatePictures() {
    ToolButton3->setIcon(
        statePicture(state_.sunnymode ? StatePicture::Sunny : StatePicture::Rainy));
    ToolButton5->setIcon(
        statePicture(state_.bellrunning ? StatePicture::Running : StatePicture::Paused));
    // The state in words too: its picture alone looks like the channel's play button.
    ToolButton3->setText(state_.sunnymode ? QStringLiteral("晴天") : QStringLiteral("雨天"));
    ToolButton5->setText(state_.bellrunning ? QStringLiteral("铃声运行中")
                                            : QStringLiteral("铃声已暂停"));
}

void BellScheduler::ToolButton2Click() {
    if (bellocked) {
        // Unlocking needs the password, and an unset hook refuses; locking needs no password.
        if (!confirmPassword || !confirmPassword()) return;
        setLocked(false);
    } else {
        setLocked(true);
    }
}

void BellScheduler::ToolButton3Click() {
    // Disabled while locked, and refused here as well in case of a direct call.
    if (bellocked) return;
    platform::Prompter& ask = *services_.prompter;
    if (state_.sunnymode) {
        if (!ask.askyesno(QStringLiteral("您确定要切换到雨天模式？"))) return;
        state_.sunnymode = false;
    } else {
        if (!ask.askyesno(QStringLiteral("您确定要切换到晴天模式？"))) return;
        state_.sunnymode = true;
    }
    // The wake makes the due check read the new weather at once; marks already set stay as they
    // are.
    playmp3->wake();
    showStatePictures();
}

void BellScheduler::ToolButton5Click() {
    if (bellocked) return;
    platform::Prompter& ask = *services_.prompter;
    // The prompt asks about the opposite of the current state; declining changes nothing.
    const bool run = !state_.bellrunning;
    if (!ask.askyesno(run ? QStringLiteral("您确定要运行打铃系统？")
                          : QStringLiteral("您确认要暂停打铃系统，确认后将不会自动打铃？")))
        return;
    setBellsRunning(run);
}

void BellScheduler::setBellsRunning(bool running) {
    // No change, no action.
    if (running == state_.bellrunning) return;
    state_.bellrunning = running;  // paused: what plays goes on playing
    showStatePictures();
    // Pausing stops nothing. Running again wakes the check and marks windows that ended during the
    // pause, so they do not ring late.
    if (!running) return;
    playmp3->wake();
    chkhaveplayed();
}

// Without a combo, the stored name stands in.
QString BellScheduler::selectedTimetable() const {
    return widgets_.Comb1 ? widgets_.Comb1->currentText() : state_.schname;
}

int BellScheduler::currentRow() const {
    if (!widgets_.SGrid2) return 0;
    const QModelIndex at = widgets_.SGrid2->currentIndex();
    // The model's row is 0-based; the grid's rows start at 1, and 0 means no row is selected.
    return at.isValid() ? at.row() + 1 : 0;
}

void BellScheduler::manualTest(int row) {
    // Any row that exists but cannot play is reported in a warning box; row 0, or one past the
    // end, is ignored.
    const QString refusal = playRow(row);
    // A row that is not there is nothing to test; a missing file is told.
    if (row >= 1 && row <= grid_.entryRows() && !refusal.isEmpty())
        services_.prompter->showwarning(refusal);
}

QString BellScheduler::playRow(int row) {
    // The reason names the row asked for.
    if (row < 1 || row > grid_.entryRows())
        return QStringLiteral("今天的铃声里没有第 %1 行").arg(row);
    const QString file = grid_.cell(row, BellGrid::ColFile);
    // Only an exact match with the list text plays the music list; folder entries play their
    // folder in sequence. Neither checks the weekday, the mark or the play model.
    if (file == kMusicList) {
        library_.sequentialPlay(bells::MusicLibrary::MusicList);
        return {};
    }
    if (file.startsWith(kFolderPrefix)) {
        library_.setTimedFolder(resolvePath(bells::MusicLibrary::entryFolder(file)),
                                QStringLiteral("当前目录"));
        library_.sequentialPlay(bells::MusicLibrary::TimedFolder);
        return {};
    }
    // A file that exists in any form goes to the channel as manual play, with TrackBar4's volume;
    // activeRow_ is not set, so no bell events follow.
    const QString path = resolvePath(file.trimmed());
    // Anything there goes to the channel, which says why it does not play.
    if (common::fileKind(path) != common::FileKind::Missing) {
        library_.seqplay = library_.randplay = false;
        channel_.setmanualplay();
        channel_.bassplay(path, channel_.bar()->TrackBar4->value());
        return {};
    }
    // A missing file is reported with the cell's text, not the resolved path.
    return file + QStringLiteral(" 文件不存在!");
}

void BellScheduler::openShiftDialog() {
    if (!confirmPassword || !confirmPassword()) return;
    // The shift dialog is made once, after the first accepted password, and kept for reuse.
    if (!fchangtime_) fchangtime_ = std::make_unique<Tfchangtime>(services_, *this);
    services_.prompter->exec(*fchangtime_);
}

void BellScheduler::openTempEdit() {
    if (!confirmPassword || !confirmPassword()) return;
    // A missing hook, or one returning null, shows nothing.
    if (QDialog* dialog = tempEditDialog ? tempEditDialog() : nullptr)
        services_.prompter->exec(*dialog);
}

}  // namespace bellschedule

#include "moc_bellscheduler.cpp"
