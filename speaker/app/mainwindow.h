#pragma once
// The main window: the clock strip, the four pages, menus, toolbar and status bar. It creates
// and wires the subsystems and forwards its timers; the behaviour lives in the subsystems.

#include "common/inifile.h"
#include "speaker/broadcast/calendar.h"
#include "speaker/core/prefvalues.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTextEdit;
class QTimeEdit;
class QToolButton;
class TGroupBarGroup;
class TLEDFontNum;

namespace controls {
enum class Glyph;
}
namespace core {
class DM;
class LoudnessLibrary;
struct Services;
}  // namespace core
namespace platform {
class ClockWatch;
class Timer;
}  // namespace platform
namespace speech {
class ManualReading;
class SpeechExport;
class VoicePanel;
}  // namespace speech
namespace timeann {
class TimeAnnouncer;
}
namespace bells {
class MusicLibrary;
class MusicListStore;
class BackgroundMusic;
class PlaybackChannel;
}  // namespace bells
namespace bellschedule {
class BellScheduler;
}
namespace broadcast {
class HolidayList;
class TextScheduler;
}  // namespace broadcast

namespace plans {
class PlanCommands;
}
namespace timetables {
class TimetableEditors;
}
namespace editor {
class DocumentEditor;
}
namespace asrun {
class Fasrunlog;
class Fpreview;
}  // namespace asrun
namespace services {
class ShutdownControl;
}
namespace remote {
class RemoteHandler;
class RemoteServer;
class RecentEvents;
struct Outcome;
}  // namespace remote

namespace app {

struct Windows;

class Tf_help;

class Tf_speaker : public QMainWindow {
    Q_OBJECT
public:
    // Runs the creation steps of the main window (the data module must be open).
    Tf_speaker(core::Services& services, core::DM& dm, QWidget* parent = nullptr);
    ~Tf_speaker() override;

    // The windows created after this one; the exit and the menu commands reach them here.
    void setWindows(Windows* windows) { windows_ = windows; }

    // Commands and timer handlers.
    void Timer1Timer();
    void showClock();  // the clock strip's time and date
    void chk_loginTimer();
    void SB_closeClick();
    void SB_panelClick();
    void N31Click();      // help
    void N32Click();      // about
    void BitBtn1Click();  // change password
    void TabSheet3Show();
    // shutdown and planned tasks (speaker/services)
    services::ShutdownControl* shutdownControl() { return shutdown_.get(); }
    void SpeedButton1Click();  // saves the daily shutdown settings
    void SB_schClick();        // the planned-task dialog
    // The desktop session or the system ends: save what the exit saves and end.
    void sessionEnd();
    QToolButton* SpeedButton1 = nullptr;
    // system services (speaker/services), public for the tests
    void backupData() { N47Click(); }
    void restoreData() { N49Click(); }
    void saveAutostart() { SB_save1Click(); }
    void saveSystemVolume() { BitBtn2Click(); }

    // The shared playback channel and the music library of the bell page.
    bells::PlaybackChannel& channel() { return *channel_; }
    bells::MusicLibrary& library() { return *library_; }

    // Reading the editor text (null without a speech engine).
    speech::ManualReading* reading() { return reading_.get(); }

    // The voice chooser with the voice list, and the rate and volume bars.
    speech::VoicePanel* voicePanel() { return voicePanel_; }

    void setStatusText(int panel, const QString& text);
    QString statusText(int panel) const;

    // Clock strip
    TLEDFontNum* LED1;
    TLEDFontNum* LED2;
    TLEDFontNum* LED3;
    QLabel* StaticText12;
    QToolButton* SB_close;

    QTabWidget* RzPageControl1;
    QWidget* TabSheet1;  // 文稿播音
    QWidget* TabSheet2;  // 定时铃声
    QWidget* TabSheet4;  // 整点报时
    QWidget* TabSheet3;  // 系统设置

    // 文稿播音
    QTextEdit* Memo1;
    QTableView* SGrid1;
    QWidget* Panel4;
    QWidget* Panel1;
    QWidget* panel2;
    TGroupBarGroup* RzGroup1;  // 朗读选项
    TGroupBarGroup* RzGroup2;  // MP3背景音乐播放
    TGroupBarGroup* RzGroup4;  // 历史打开文件
    QComboBox* flatComboBox1;
    QSlider* TrackBar1;  // speech volume
    QSlider* TrackBar2;  // speech rate
    QSpinBox* bj_v;
    QSpinBox* bj_v1;
    QComboBox* ComBox1;
    QListWidget* ListBox2;
    QCheckBox* Chk_eng;
    QCheckBox* Chk_prompt;

    // 定时铃声
    QComboBox* Comb1;
    QSlider* TrackBar4;
    QTabWidget* RzPageControl2;
    QTableView* SGrid2;

    // 整点报时
    QTableView* SGrid3;
    timeann::TimeAnnouncer* announcer = nullptr;  // its telltime timer and the grid's menu

    // 系统设置
    QCheckBox* CheckBox5;
    QTimeEdit* TimeEdit1;
    QCheckBox* CheckBox6;
    QRadioButton* thistimes;
    QRadioButton* alltimes;
    QCheckBox* CheckBox7;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QToolButton* BitBtn1;
    QTableView* Grid3;
    QSlider* TrackBar5;
    QCheckBox* chk_delay1;
    QSpinBox* S_delay1;
    QSpinBox* S_delay2;

    // Hooks the reading and editor subsystems fill: stop a running reading; save the document.
    std::function<void()> stopReading;
    std::function<void()> saveDocument;

    platform::Timer* Timer1;
    platform::Timer* chk_login;
    // Notices clock steps, resumes and a new date; every scheduler looks through it first.
    platform::ClockWatch* clockWatch() { return clockWatch_; }

    // Dates without broadcasts: set by the holiday evaluation, read by the two schedulers.
    bool notextday = false;
    bool nomusicday = false;

    // text broadcasts: plan commands and editor (speaker/plans)
    plans::PlanCommands* planCommands() { return plans_.get(); }
    // text broadcasts: today list, its scheduler and the holiday list (speaker/broadcast)
    broadcast::TextScheduler* textScheduler() { return textScheduler_.get(); }
    broadcast::HolidayList* holidayList() { return holidays_.get(); }
    // The school calendar's window (设置 → 校历…), made once with the other windows.
    std::unique_ptr<QDialog> makeCalendarWindow();
    // 校历…: after the password, the calendar window.
    void openCalendar();
    // 导出…: the rules as an .ics file.
    void exportCalendar();
    QToolButton* SB_modi = nullptr;  // 修改 (the holiday list)
    QToolButton* SB_add = nullptr;   // 增加 (the holiday list)
    QToolButton* SB_del = nullptr;   // 删除 (the holiday list)
    // background music (speaker/bells/backgroundmusic)
    bells::BackgroundMusic* backgroundMusic() { return backgroundMusic_.get(); }
    // timetable editors (speaker/timetables)
    timetables::TimetableEditors* timetableEditors() { return timetableEditors_.get(); }
    // document editor (speaker/editor)
    editor::DocumentEditor* documentEditor() { return editor_.get(); }
    // speech settings (speaker/speechsettings): the dialogs join the window list here
    void buildSpeechSettings(Windows& windows);
    // `inserttext`: a text at the editor's caret.
    void inserttext(const QString& text);
    // voice notice (speaker/speech/fttsinstall): a new window each time
    void showVoiceNotice();
    // recorder (speaker/recorder): the window joins the window list, SB_music opens it
    void buildRecorder(Windows& windows);
    // speech export (speaker/speech/speechexport)
    speech::SpeechExport* speechExport() { return speechExport_.get(); }
    // bell scheduler and temporary changes (speaker/bellschedule)
    bellschedule::BellScheduler* bellScheduler() { return bellScheduler_.get(); }

    // remote control (speaker/remote): the handler every request goes through, the
    // network server (null while off) and the settings group 远程控制.
    remote::RemoteHandler* remoteHandler() { return remoteHandler_.get(); }
    remote::RemoteServer* remoteServer() { return remoteServer_.get(); }
    void btnRemoteSaveClick();
    QCheckBox* chkRemote = nullptr;
    QLineEdit* edtRemotePort = nullptr;
    QCheckBox* chkRemoteLocal = nullptr;
    QLineEdit* edtRemotePassword = nullptr;
    QToolButton* btnRemoteSave = nullptr;
    QLabel* lblRemoteState = nullptr;

    // State read from the preferences at start-up.
    int datetimetype = 1;
    bool weather = true;
    bool runplaymp3 = true;
    bool isdelay = false;
    int delay1 = 300;
    int delay2 = 300;
    int defaultVolume = 90;
    int defaultVolume1 = 10;
    int bjV1Remembered = 10;
    int schindex = 0;
    QString schname;
    QString musicPath;
    QString defaultMusicPath;
    QString bjFolder;
    bool modelChinese = true;

signals:
    // The date changed: today's lists are rebuilt by their owners.
    void dateChanged(const QDate& today);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildToolbar(QWidget* page, QLayout* into);
    void buildClockStrip(QWidget* into);
    void buildTextPage();
    void buildBellPage();
    void buildAnnouncePage();
    void buildSettingsPage();
    void buildStatusBar();
    QAction* addAction(QMenu* menu, const char* name, const QString& caption, bool built);
    // A toolbar button: its icon with a short label under it, the full hint as its tooltip.
    QToolButton* addToolButton(QLayout* into, const char* name, const QString& hint,
                               const QString& label, controls::Glyph glyph, bool built);

    void FormCreate();
    void FormShow();
    void loadStartupPreferences();
    void saveExitPreferences();
    void fillHistory();

    core::Services& services_;
    core::DM& dm_;
    // The editor colours as read, so a system colour name is written back as that name.
    core::PrefColor editorBackground_;
    core::PrefColor editorFontColor_;
    Windows* windows_ = nullptr;
    Tf_help* helpWindow_ = nullptr;  // created when the help is first shown in it
    std::array<QLabel*, 4> statusPanels_{};
    bool shownOnce_ = false;
    speech::VoicePanel* voicePanel_ = nullptr;
    // Declared in this order so that list play goes before the channel it drives.
    std::unique_ptr<bells::MusicListStore> musicList_;
    std::unique_ptr<bells::PlaybackChannel> channel_;
    std::unique_ptr<bells::MusicLibrary> library_;
    // The subsystems built on the channel and the reading (each section adds its owner here).
    // plans
    void buildPlans();
    std::unique_ptr<plans::PlanCommands> plans_;
    // broadcast
    void buildTextSchedule();
    void buildHolidays();
    // The school calendar's plan of today: the flags, the weekday and timetable that run, the
    // change of season; recorded when it changes.
    void applyDay(const broadcast::DayPlan& day);
    void applySeason(const QDate& today);
    // The weekday whose plans and bells run on `date`.
    int runWeekday(const QDate& date) const;
    broadcast::DayPlan today_;
    std::unique_ptr<broadcast::TextScheduler> textScheduler_;
    std::unique_ptr<broadcast::HolidayList> holidays_;
    // background music
    void buildBackgroundMusic();
    void showBackgroundMusic();  // the first showing: folder and volumes
    std::unique_ptr<bells::BackgroundMusic> backgroundMusic_;
    // timetables
    void buildTimetables();
    std::unique_ptr<timetables::TimetableEditors> timetableEditors_;
    // clock steps and the change of date
    void buildClockWatch();
    void newDay(const QDate& today);
    void afterClockStep();
    platform::ClockWatch* clockWatch_ = nullptr;
    // bell schedule
    void buildBellSchedule();
    std::unique_ptr<bellschedule::BellScheduler> bellScheduler_;
    // document editor
    void buildEditor();
    std::unique_ptr<editor::DocumentEditor> editor_;
    // speech settings
    void refreshRoleCaptions();
    // voice notice
    void buildVoiceNotice();
    void voiceNoticeAtStart();
    // speech export
    void buildSpeechExport();
    std::unique_ptr<speech::SpeechExport> speechExport_;
    // even loudness
    void buildLoudness();
    QStringList todaysFiles();
    void measureTodaysFiles();
    // Once for a burst of changes (a rebuild sets every row).
    void measureTodaysFilesSoon();
    bool measureQueued_ = false;
    bool showLoudnessQueued_ = false;
    std::unique_ptr<core::LoudnessLibrary> loudness_;
    QCheckBox* chk_loudness = nullptr;
    QSpinBox* S_loudnessTarget = nullptr;
    QSpinBox* S_speechOffset = nullptr;
    // as-run log
    void buildAsRunLog();
    void buildLogMenu();
    asrun::Fasrunlog* logWindow_ = nullptr;
    asrun::Fpreview* previewWindow_ = nullptr;
    void removeOldLogs(const QDate& today);
    // problems with draft.dat and setinfo.ini, told in the status bar and the trace
    void buildProblemReports();
    void reportPreferencesProblem(common::IniFile::Problem problem, const QString& detail);
    bool preferencesWriteTold_ = false;
    // shutdown and planned tasks
    void buildShutdown();
    std::unique_ptr<services::ShutdownControl> shutdown_;
    // system services: backup, restore, autostart
    void buildServices();
    void N47Click();       // 数据备份
    void N49Click();       // 数据还原
    void SB_save1Click();  // autostart
    // system volume and daily tips
    void applySystemVolume();  // the computer's volume at start-up, from Default_Voice
    void BitBtn2Click();       // saves the volume slider
    void N46Click();           // 每日一提
    // Rebuilds every list the window built from the database (after a restore).
    void rebuildFromData();
    QToolButton* SB_save1 = nullptr;
    QLabel* Label13 = nullptr;       // the volume slider's read-out
    QToolButton* BitBtn2 = nullptr;  // saves the volume slider
    // remote control
    void buildRemote();
    // Listens as [Remote] says (or stops listening); told in the status bar and the trace.
    void startRemote();
    QJsonObject remoteStatus();
    QJsonObject remoteToday();
    QJsonArray remoteLog(const QDate& day, int last);
    remote::Outcome remoteStop();
    remote::Outcome remoteRead(const QString& text, const QString& voice, int times);
    remote::Outcome remoteTodayFlags(bool notext, bool nomusic);
    std::unique_ptr<remote::RemoteHandler> remoteHandler_;
    std::unique_ptr<remote::RemoteServer> remoteServer_;
    // The trace's last events (shared with the trace's sink) and today's lines made of them.
    std::shared_ptr<remote::RecentEvents> recentEvents_;
    quint64 recentGeneration_ = 0;
    QString recentDay_;
    QJsonArray recentLines_;
    // Last, so that a reading ends while everything it reaches is still there.
    std::unique_ptr<speech::ManualReading> reading_;
};

}  // namespace app
