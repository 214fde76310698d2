#pragma once
// The daily shutdown and the planned task, checked on the main clock tick; the planned-task
// dialog f_sch and the warning window f_shutprompt. Power-off goes through the services' power
// control; the end of the desktop session saves and ends the program without powering off.

#include <QDialog>
#include <QTime>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace core {
struct Services;
}

namespace services {

// The warning window: stays on top, never modal.
class Tf_shutprompt : public QDialog {
    Q_OBJECT
public:
    explicit Tf_shutprompt(QWidget* parent = nullptr);
    // Shows the window for a shutdown due at `time` ("22:00").
    void showFor(const QString& time);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1;
};

class ShutdownControl {
public:
    struct Hooks {
        // The Stop command of manual reading, and whether it has something to end (a reading
        // in progress, or a loop waiting for its next pass).
        std::function<void()> stopReading;
        std::function<bool()> readingBusy;
        // The speaking worker's stop request (the shutdown sets it before the program ends).
        std::function<void()> requestStop;
        // The warning window (created by the check when this gives none).
        std::function<Tf_shutprompt*()> promptWindow;
        std::function<void(int panel, const QString& text)> status;
        // Saves what the exit command saves (at the end of the desktop session).
        std::function<void()> saveForExit;
    };

    ShutdownControl(core::Services& services, Hooks hooks);
    ~ShutdownControl();

    // Daily shutdown, loaded at start-up from the preferences.
    bool shutarmed = false;
    QString shuttimetext = QStringLiteral("22:00");
    bool shutprompt = false;
    bool shutonce = true;
    bool shutprompted = false;
    // Planned task (in memory only): 1 = stop reading, 2 = shut down.
    bool schflag = false;
    QString schtime;
    int schkind = 1;

    // The clock tick's checks: the planned task, then the daily shutdown.
    void tick();
    void shutdown();   // planned task
    void shutdown1();  // daily shutdown

    enum class SaveResult { Saved, Disarmed, TooEarly, NotConfirmed };
    // Saves the daily shutdown settings of the settings group (the password was asked before).
    SaveResult save(bool armed, const QTime& time, bool prompt, bool everyTime);

    // The desktop session or the system ends: save and end, never power off.
    void endSession();
    // The program has ended through a shutdown or the end of the session.
    bool ended() const { return ended_; }

private:
    // Switches the computer off and ends the program; `reason` is "daily" or "task".
    void powerOff(const QString& reason);
    void showPrompt(const QString& time);
    // The time of day of a stored text; invalid (reported once) when it does not parse.
    QTime timeOf(const QString& text);
    bool inWarning(const QTime& now, const QTime& due) const;

    core::Services& services_;
    Hooks hooks_;
    std::unique_ptr<Tf_shutprompt> ownPrompt_;
    QString reportedBadTime_;
    QDate taskFiredOn_;
    bool ended_ = false;
};

// The planned-task dialog.
class Tf_sch : public QDialog {
    Q_OBJECT
public:
    Tf_sch(core::Services& services, ShutdownControl& control, QWidget* parent = nullptr);

    QLabel* StaticText1;
    QTimeEdit* TimeEdit1;
    QRadioButton* RadioButton1;  // 停止朗读
    QRadioButton* RadioButton2;  // 关机 (hidden)
    QPushButton* BitBtn1;        // 执行
    QPushButton* BitBtn2;        // 取消

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    core::Services& services_;
    ShutdownControl& control_;
};

}  // namespace services
