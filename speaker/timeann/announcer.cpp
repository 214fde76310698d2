/*
 * Announces the time from a table of scheduled rows, each with an id, a time, a text and a play
 * switch, shown through `TellTimeGrid` in an optional view that offers a 修改 action. A periodic
 * timer wakes at the next moment a row that is on could come due. It then queues an announcement
 * for each row whose time matches the current second, once per row and second. The queue is worked
 * one item at a time: `announceNext` plays a chime and starts a one-shot delay, `speakPending`
 * speaks the text and then calls `announceNext` again, and `busy_` stays true until the queue is
 * empty. The chime stream is kept in `chimeStream_` until it is replaced or the object is
 * destroyed.
 */
#include "controls/grids.h"
#include "platform/audio/audioengine.h"
#include "platform/audio/loudness.h"
#include "platform/clock/clock.h"
#include "platform/clock/moments.h"
#include "platform/prompter/prompter.h"
#include "platform/speech/speechengine.h"
#include "platform/trace/trace.h"
#include "speaker/core/dataset.h"
#include "speaker/core/loudness.h"
#include "speaker/core/services.h"
#include "speaker/timeann/timeann.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace timeann {

namespace {
// The text the grid shows in its play column for a row that is on, compared against the grid's
// displayed cells.
const QString kOn = QStringLiteral("√");

constexpr qint64 kDaySeconds = 24 * 60 * 60;
}  // namespace

TimeAnnouncer::TimeAnnouncer(core::Services& services, core::Dataset& table, QTableView* view,
                             QObject* parent)
    : QObject(parent), services_(services), table_(table), grid_(table, *services.prompter, this) {
    setObjectName(QStringLiteral("timeannouncer"));
    // The action is parented to the view when there is one, so it lives with the view whose
    // context menu holds it.
    N64 = new QAction(QStringLiteral("修改"), view ? static_cast<QObject*>(view) : this);
    N64->setObjectName(QStringLiteral("N64"));
    connect(N64, &QAction::triggered, this, &TimeAnnouncer::N64Click);

    if (view) {
        view->setModel(&grid_);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setWordWrap(false);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        // The engine column stays hidden; the text column is the one fitted to the remaining
        // width.
        view->setColumnHidden(TellTimeGrid::ColEngine, true);
        controls::fitGrid(view, TellTimeGrid::ColText);
        view->addAction(N64);
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
    }

    telltime = new platform::Timer(*services_.clock, kIntervalMs, this);
    telltime->setObjectName(QStringLiteral("telltime"));
    connect(telltime, &platform::Timer::timeout, this, &TimeAnnouncer::telltimeTimer);
    telltime->start();
    platform::wakeOnChange(grid_, *telltime);
    // A one-shot delay between the chime and the speech, restarted for each announcement.
    speakTimer = new platform::Timer(*services_.clock, kSpeechDelayMs, this);
    speakTimer->setObjectName(QStringLiteral("telltime_speak"));
    speakTimer->setSingleShot(true);
    connect(speakTimer, &platform::Timer::timeout, this, &TimeAnnouncer::speakPending);
}

TimeAnnouncer::~TimeAnnouncer() {
    // Releases a chime stream that is still held.
    if (chimeStream_ && services_.audio) services_.audio->release(chimeStream_);
}

void TimeAnnouncer::getsgrid3data() {
    table_.requery();
}

void TimeAnnouncer::telltimeTimer() {
    // The optional `checkClock` hook runs on every tick, before the time is read.
    if (checkClock) checkClock();
    const QDateTime now = services_.clock->now();
    // Nothing can be due before the next time of a row that is on (or the next date, when the
    // clock looks for a new day); a change of the rows wakes the timer.
    qint64 next = platform::moments::nextDate(now);
    for (int row = 0; row < grid_.dataRows(); ++row)
        if (grid_.cell(row, TellTimeGrid::ColPlay) == kOn)
            next = std::min(next, platform::moments::nextTextChange(
                                      now, grid_.cell(row, TellTimeGrid::ColTime)));
    telltime->restUntilWall(next);
    // With no rows there is nothing to compare, but the timer has already been set for its next
    // wake.
    if (grid_.dataRows() == 0) return;
    const QString hms = now.toString(QStringLiteral("hh:mm:ss"));
    // The second is counted across days, so each second gets its own key; for example 00:00:05 on
    // Julian day 2460000 gives 2460000 × 86400 + 5, and the same time on the next day gives a
    // different number.
    const qint64 second =
        now.date().toJulianDay() * kDaySeconds + now.time().msecsSinceStartOfDay() / 1000;

    for (int row = 0; row < grid_.dataRows(); ++row) {
        if (grid_.cell(row, TellTimeGrid::ColTime) != hms ||
            grid_.cell(row, TellTimeGrid::ColPlay) != kOn)
            continue;
        // A row already announced for this second is skipped, so a second tick within that second,
        // or the clock stepping back over it, does not repeat the announcement.
        if (!announced_.insert({second, row}).second) continue;
        bool ok = false;
        // A row whose No is not a number is never announced.
        const int id = grid_.cell(row, TellTimeGrid::ColNo).toInt(&ok);
        if (ok) saytime(id);
    }
    // Only the last two days can come back by a step of the clock.
    while (!announced_.empty() && announced_.begin()->first < second - 2 * kDaySeconds)
        announced_.erase(announced_.begin());
}

void TimeAnnouncer::saytime(int id) {
    // The row whose "No" is the id: with the shipped table that is row id of the grid, and
    // an id outside the grid finds nothing instead of a cell that does not exist.
    int row = -1;
    // Rows are matched by their No value, not by position, and the first matching row wins.
    for (int r = 0; r < grid_.dataRows() && row < 0; ++r) {
        bool ok = false;
        if (grid_.cell(r, TellTimeGrid::ColNo).toInt(&ok) == id && ok) row = r;
    }
    if (row < 0) return;
    // Only hh:mm of the stored time is spoken, so "08:30:00" becomes "08:30" before
    // `announcementText` builds the sentence.
    queue_.push_back(announcementText(grid_.cell(row, TellTimeGrid::ColTime).left(5)));
    // While an announcement is under way the new one only waits in the queue; the chain started
    // earlier picks it up.
    if (!busy_) announceNext();
}

void TimeAnnouncer::announceNext() {
    if (queue_.empty()) {
        // With the queue empty, `busy_` is cleared so the next `saytime` starts a new chain.
        busy_ = false;
        return;
    }
    busy_ = true;
    pending_ = queue_.front();
    queue_.pop_front();
    playChime();
    speakTimer->start();
}

void TimeAnnouncer::speakPending() {
    const QString text = pending_;
    // `pending_` is cleared before speaking, so a timeout with nothing pending speaks nothing.
    pending_.clear();
    if (!text.isEmpty()) {
        platform::SpeechEngine* speech = services_.speech;
        // The voice is chosen again for each announcement, so a change of voice applies from the
        // next one.
        if (speech && voiceIndex) speech->selectVoice(voiceIndex());
        // A result of 0 from `speakAsync`, or the absence of a speech engine, counts as a failure
        // and is traced as "no speech".
        const bool queued = speech && speech->speakAsync(text) != 0;
        if (services_.trace) {
            if (queued) {
                services_.trace->record(QStringLiteral("announce"),
                                        {{QStringLiteral("text"), text}});
            } else {
                services_.trace->record(QStringLiteral("announce.fail"),
                                        {{QStringLiteral("text"), text},
                                         {QStringLiteral("reason"), QStringLiteral("no speech")}});
            }
        }
    }
    // The next queued item starts straight after the text is handed on, whether or not speaking
    // succeeded.
    announceNext();
}

void TimeAnnouncer::playChime() {
    platform::AudioEngine* audio = services_.audio;
    if (audio && chimeStream_) {
        // A new chime replaces one still ringing, as a system sound does.
        audio->release(chimeStream_);
        chimeStream_ = 0;
    }
    QString failure;
    if (!audio) {
        failure = QStringLiteral("no output");
    } else {
        // The chime is loaded on the first use and kept; if it stays empty, every attempt is
        // traced as "missing".
        if (chime_.isEmpty()) chime_ = chimeWav();
        const platform::AudioHandle h = chime_.isEmpty() ? 0 : audio->openMemory(chime_);
        // A handle below `kFirstHandle` means the stream could not be opened; an empty chime is
        // never opened and gets handle 0.
        if (h < platform::AudioEngine::kFirstHandle) {
            failure = chime_.isEmpty() ? QStringLiteral("missing") : QStringLiteral("unplayable");
        } else if (!audio->play(h)) {
            // A stream that opened but would not play is released at once and not kept.
            audio->release(h);
            failure = QStringLiteral("unplayable");
        } else {
            // The handle is kept so that the next chime or the destructor can release it.
            chimeStream_ = h;
            applyChimeLoudness();
        }
    }
    if (!services_.trace) return;
    if (failure.isEmpty()) {
        services_.trace->record(QStringLiteral("chime"));
    } else {
        services_.trace->record(QStringLiteral("chime.fail"),
                                {{QStringLiteral("reason"), failure}});
    }
}

void TimeAnnouncer::applyChimeLoudness() {
    // The chime is heard with the voice: at the speech level.
    const std::optional<double> target =
        services_.loudness ? services_.loudness->speechTarget() : std::nullopt;
    double gain = 0.0;
    if (target) {
        // The loudness is measured once and cached; an inner empty value means it could not be
        // measured, and the gain then stays at 0 dB.
        if (!chimeLoudness_) chimeLoudness_ = platform::measureLoudnessOf(chime_);  // short
        if (*chimeLoudness_) gain = platform::normalisingGainDb(**chimeLoudness_, *target);
    }
    // A gain of 0 dB converts to a linear factor of 1, which leaves the chime at its own level.
    services_.audio->setGain(chimeStream_, platform::dbToLinear(gain));
}

void TimeAnnouncer::N64Click() {
    // Editing needs both hooks; if either is missing or the password is not confirmed, nothing
    // happens.
    if (!confirmPassword || !confirmPassword()) return;
    if (QDialog* dialog = editDialog ? editDialog() : nullptr) services_.prompter->exec(*dialog);
    // The table is read again however the dialog was closed.
    getsgrid3data();
}

}  // namespace timeann
