#pragma once
// The half-hourly time announcement: the grid SGrid3 (the announcer's working copy of table
// telltime), the telltime timer that compares it with the clock, the chime followed by the
// spoken time, and the password-guarded dialog that switches times on and off.

#include "platform/audio/loudness.h"
#include "speaker/core/fieldcolumns.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QAction;
class QPushButton;
class QTableView;

namespace core {
class Dataset;
struct Services;
}  // namespace core
namespace platform {
class Prompter;
class Timer;
}  // namespace platform

namespace timeann {

// The text spoken for "hh:nn" (the first five characters of a time cell): "现在是北京时间08:30",
// "现在是北京时间08:00正", "现在是北京时间 零点正", "现在是北京时间 零点30"; empty for any
// other time in hour 00.
QString announcementText(const QString& hhnn);

// The chime recording (a WAV file) from the program's resources; empty if it is missing.
QByteArray chimeWav();

// SGrid3: one row per row of the telltime dataset, columns "No", "时间", "播放内容", "语音引擎"
// (hidden), "播放" ("√" when switched on). The dataset changes only when it is read again
// (getsgrid3data, a restore) or the edit dialog's 保存 writes its held switches, so the
// announcer's ticks see whole edits only.
class TellTimeGrid : public core::FieldColumns {
    Q_OBJECT
public:
    enum Column { ColNo, ColTime, ColText, ColEngine, ColPlay, ColumnCount };

    TellTimeGrid(core::Dataset& table, platform::Prompter& prompter, QObject* parent = nullptr);

    int dataRows() const { return rowCount(); }
    // A cell as shown; empty outside the rows.
    QString cell(int row, int column) const;
};

// The announcer behind the page "整点报时". It lives on the user-interface thread.
class TimeAnnouncer : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 200;
    // From the chime's start to the spoken time.
    static constexpr int kSpeechDelayMs = 1300;

    // `table` is the dataset of table telltime (DM.Q_telltime); `view` (may be null) becomes
    // SGrid3's view: model, column widths, the hidden column and the context menu with N64.
    TimeAnnouncer(core::Services& services, core::Dataset& table, QTableView* view,
                  QObject* parent = nullptr);
    ~TimeAnnouncer() override;

    // The voice chooser's index, selected before the time is spoken; unset: the engine's voice.
    std::function<int()> voiceIndex;
    // Asks for the program password; true only when it was confirmed. Unset: refused.
    std::function<bool()> confirmPassword;
    // The edit dialog TFmodifytelltime, shown modally after the password.
    std::function<QDialog*()> editDialog;

    TellTimeGrid& grid() { return grid_; }

    // Fills SGrid3 from the table.
    void getsgrid3data();
    // One tick: announces every switched-on row whose time is the current second.
    void telltimeTimer();
    // Chime now, the spoken time kSpeechDelayMs later, for the grid row whose "No" is `id`.
    // Nothing waits meanwhile: the time is spoken by a timer, and an announcement asked for
    // during the wait follows with its own chime and wait.
    void saytime(int id);
    // Looks at the clock before a tick compares it (the main window's watch of steps and
    // dates); may be unset.
    std::function<void()> checkClock;
    // "修改": password, then the edit dialog, then the grid refilled.
    void N64Click();

    platform::Timer* telltime;
    platform::Timer* speakTimer;  // single shot: the spoken time after the chime
    QAction* N64;

private:
    void playChime();
    void announceNext();  // chime and wait for the first queued text, if any
    void speakPending();

    core::Services& services_;
    core::Dataset& table_;
    TellTimeGrid grid_;
    QByteArray chime_;
    // Its loudness, measured once (outer: measured; inner: could be).
    std::optional<std::optional<platform::LoudnessMeasure>> chimeLoudness_;
    void applyChimeLoudness();
    quint32 chimeStream_ = 0;
    // Texts whose chime and wait are still to come; the one whose chime rings.
    std::deque<QString> queue_;
    QString pending_;
    bool busy_ = false;
    // (second of the calendar, grid row) of each announcement of the last days: a tick in
    // the same second, or a clock set back over it, does not announce it again.
    std::set<std::pair<qint64, int>> announced_;
};

// TFmodifytelltime: a grid on table telltime where only "是否播放" can be changed.
class TFmodifytelltime : public QDialog {
    Q_OBJECT
public:
    TFmodifytelltime(core::Dataset& telltime, platform::Prompter& prompter,
                     QWidget* parent = nullptr);

    QTableView* DBGrid1;
    QPushButton* BtnSave;  // writes the changed switches; 取消 or Esc drops them

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    core::FieldColumns* model_;
};

}  // namespace timeann
