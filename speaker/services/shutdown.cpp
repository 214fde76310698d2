/*
 * Runs the program's timed actions: a planned task set in Tf_sch, which stops reading or powers
 * off at a time, and a daily automatic shutdown set through save. tick is driven from outside and
 * checks both against the injected clock. It shows the non-modal Tf_shutprompt within five minutes
 * of a power-off, and powerOff or endSession ends the session. After that, ended_ makes every
 * later tick do nothing. The public fields schflag, schtime and schkind are written by Tf_sch;
 * shutarmed, shuttimetext, shutprompt and shutonce are written by save.
 */
#include "speaker/services/shutdown.h"

#include "controls/timefield.h"
#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "platform/system/power.h"
#include "platform/trace/trace.h"
#include "speaker/core/preferences.h"
#include "speaker/core/services.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace services {

namespace {
// The warning starts 300 seconds before the due time.
constexpr int kWarnSeconds = 5 * 60;

// colour is a style-sheet colour name inserted as given.
QLabel* boldLabel(const QString& text, const char* colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(colour)));
    return label;
}
}  // namespace

// ---------------------------------------------------------------- warning window

Tf_shutprompt::Tf_shutprompt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_shutprompt"));
    setWindowTitle(QStringLiteral("关机提醒"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    // Non-modal, so the rest of the program stays usable while the warning shows; Button1 only
    // closes it.
    setModal(false);
    Label1 = boldLabel(QStringLiteral("警告:"), "red", this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = boldLabel(QStringLiteral("计算机将在五分钟之后自动关机，"), "blue", this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = boldLabel(QStringLiteral("请保存自己的资料，以免丢失!"), "blue", this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Button1 = new QPushButton(QStringLiteral("确 定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
}

void Tf_shutprompt::showFor(const QString& time) {
    Label2->setText(QStringLiteral("计算机将在") + time + QStringLiteral("之后自动关机，"));
    show();
    raise();
}

// ---------------------------------------------------------------- checks

ShutdownControl::ShutdownControl(core::Services& services, Hooks hooks)
    : services_(services), hooks_(std::move(hooks)) {}

ShutdownControl::~ShutdownControl() = default;

// Accepts "H:mm:ss", then "H:mm", after trimming, so " 7:05 " gives 07:05. Bad text yields an
// invalid QTime. The status line is sent only when the text differs from the last bad one, so a
// per-second tick reports it once.
QTime ShutdownControl::timeOf(const QString& text) {
    const QString t = text.trimmed();
    QTime time = QTime::fromString(t, QStringLiteral("H:mm:ss"));
    if (!time.isValid()) time = QTime::fromString(t, QStringLiteral("H:mm"));
    if (!time.isValid() && reportedBadTime_ != text) {
        // Ignored, and said once: the tick goes on without a message box.
        reportedBadTime_ = text;
        if (hooks_.status)
            hooks_.status(2, QStringLiteral("关机时间无效：") + text + QStringLiteral("，已忽略"));
    }
    return time;
}

bool ShutdownControl::inWarning(const QTime& now, const QTime& due) const {
    const QTime start = due.addSecs(-kWarnSeconds);
    // A time in the first five minutes of the day is warned from the evening before only.
    if (start > due) return now >= start || now <= due;
    return now >= start;
}

void ShutdownControl::tick() {
    // Once powerOff or endSession has run, nothing fires again, even if quitting takes effect
    // later.
    if (ended_) return;
    if (schflag) shutdown();
    // ended_ is checked again because a planned power-off in shutdown() may have ended the session
    // during this tick.
    if (shutarmed && !ended_) shutdown1();
}

void ShutdownControl::showPrompt(const QString& time) {
    // A window supplied by the host is preferred; otherwise one owned window is created on first
    // use and reused after that.
    Tf_shutprompt* prompt = hooks_.promptWindow ? hooks_.promptWindow() : nullptr;
    if (!prompt) {
        if (!ownPrompt_) ownPrompt_ = std::make_unique<Tf_shutprompt>();
        prompt = ownPrompt_.get();
    }
    // While the prompt is visible it is neither traced nor shown again, so ticks inside the
    // warning period record it once per showing.
    if (prompt->isVisible()) return;
    services_.trace->record(QStringLiteral("shutdown.warn"), {{QStringLiteral("time"), time}});
    prompt->showFor(time);
}

void ShutdownControl::shutdown() {
    const QTime due = timeOf(schtime);
    if (!due.isValid()) return;
    const QDateTime now = services_.clock->now();
    // Only kind 2, a power-off, gets a warning; kind 1, stopping the reading, has none.
    if (schkind == 2 && inWarning(now.time(), due)) showPrompt(schtime);
    // The due time is compared by time of day only.
    if (now.time() < due) return;
    if (schkind == 2) {
        powerOff(QStringLiteral("task"));
        return;
    }
    // Until midnight every tick stops a reading again; the Stop command runs only on a
    // reading, so it never cuts a time announcement or floods the trace.
    const bool first = taskFiredOn_ != now.date();
    const bool busy = hooks_.readingBusy && hooks_.readingBusy();
    if (!first && !busy) return;
    taskFiredOn_ = now.date();
    services_.trace->record(QStringLiteral("task.stop"),
                            {{QStringLiteral("time"), schtime}, {QStringLiteral("reading"), busy}});
    if (busy && hooks_.stopReading) hooks_.stopReading();
}

void ShutdownControl::shutdown1() {
    const QTime due = timeOf(shuttimetext);
    if (!due.isValid()) return;
    const QTime now = services_.clock->now().time();
    // shutprompted keeps this path from reopening the prompt after it has been shown once.
    if (shutprompt && !shutprompted && inWarning(now, due)) {
        shutprompted = true;
        showPrompt(shuttimetext);
    }
    if (now < due) return;
    // A one-time shutdown clears autoshut in preferences before powering off, so the next start
    // does not shut down again.
    if (shutonce) services_.preferences().writeBool(core::pref::autoshut, false);
    powerOff(QStringLiteral("daily"));
}

void ShutdownControl::powerOff(const QString& reason) {
    ended_ = true;
    QString error;
    // ok is true only when a power control exists and reports success; a missing control gets its
    // own error text.
    const bool ok = services_.power && services_.power->powerOff(&error);
    if (!services_.power) error = QStringLiteral("no power control");
    QJsonObject fields{{QStringLiteral("reason"), reason}};
    if (!ok) fields.insert(QStringLiteral("error"), error);
    services_.trace->record(QStringLiteral("shutdown"), fields);
    if (!ok && hooks_.status) hooks_.status(2, QStringLiteral("关机被拒绝：") + error);
    // The program stops and quits even when the power-off was refused; the refusal has already
    // been reported through status.
    if (hooks_.requestStop) hooks_.requestStop();
    if (services_.quit) services_.quit();
}

// Stops reading, saves through the hook, traces, then quits. ended_ makes a second call, or any
// later tick, do nothing.
void ShutdownControl::endSession() {
    if (ended_) return;
    ended_ = true;
    if (hooks_.requestStop) hooks_.requestStop();
    if (hooks_.saveForExit) hooks_.saveForExit();
    services_.trace->record(QStringLiteral("shutdown"),
                            {{QStringLiteral("reason"), QStringLiteral("session")}});
    if (services_.quit) services_.quit();
}

ShutdownControl::SaveResult ShutdownControl::save(bool armed, const QTime& time, bool prompt,
                                                  bool everyTime) {
    core::Preferences prefs = services_.preferences();
    if (!armed) {
        shutarmed = false;
        prefs.writeBool(core::pref::autoshut, false);
        return SaveResult::Disarmed;
    }
    // Seconds are dropped, and now is compared with whole minutes: at 10:30:20 a choice of 10:30
    // is refused, while 10:31 is accepted.
    const QString text = time.toString(QStringLiteral("HH:mm"));
    const QTime now = services_.clock->now().time();
    if (now > QTime(time.hour(), time.minute())) {
        services_.prompter->showwarning(QStringLiteral("关机时间不能少于现在时间"));
        return SaveResult::TooEarly;
    }
    // Only an every-day shutdown asks for confirmation; declining leaves both the fields and the
    // preferences unchanged.
    if (everyTime &&
        !services_.prompter->askyesno(QStringLiteral("您确定要每天 ") + text +
                                      QStringLiteral(" 以后关机吗? \n如果选择是，则每次在 ") +
                                      text + QStringLiteral(" 后运行本软件就会自动关机!")))
        return SaveResult::NotConfirmed;
    shutarmed = true;
    shuttimetext = text;
    shutprompt = prompt;
    shutonce = !everyTime;
    prefs.writeBool(core::pref::alltimes, everyTime);
    prefs.writeBool(core::pref::autoshut, true);
    prefs.writeString(core::pref::shuttime, text);
    prefs.writeBool(core::pref::beforetime, prompt);
    // The result of tellSaved does not change the returned value.
    services_.tellSaved(prefs);
    return SaveResult::Saved;
}

// ---------------------------------------------------------------- planned-task dialog

Tf_sch::Tf_sch(core::Services& services, ShutdownControl& control, QWidget* parent)
    : QDialog(parent), services_(services), control_(control) {
    setObjectName(QStringLiteral("f_sch"));
    setWindowTitle(QStringLiteral("计划任务"));
    setModal(true);
    StaticText1 = new QLabel(QStringLiteral("任务时间："), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    TimeEdit1 = new controls::TimeField(this);
    TimeEdit1->setObjectName(QStringLiteral("TimeEdit1"));
    TimeEdit1->setDisplayFormat(QStringLiteral("HH:mm"));
    RadioButton1 = new QRadioButton(QStringLiteral("停止朗读"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("关机"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // Hidden, so the dialog offers only stopping the reading; a stored kind 2 still checks this
    // button in showEvent.
    RadioButton2->setVisible(false);
    BitBtn1 = new QPushButton(QStringLiteral("执行"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(StaticText1, 0, 0);
    grid->addWidget(TimeEdit1, 0, 1);
    grid->addWidget(RadioButton1, 1, 0);
    grid->addWidget(RadioButton2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtn1, &QPushButton::clicked, this, &Tf_sch::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tf_sch::BitBtn2Click);
}

void Tf_sch::showEvent(QShowEvent* event) {
    if (control_.schflag) {
        setWindowTitle(QStringLiteral("计划任务_正执行"));
        // Shows the running task. Otherwise the time defaults to now plus 120 minutes, which wraps
        // past midnight: at 23:00 it proposes 01:00, and BitBtn1Click then refuses that as not
        // later than now.
        TimeEdit1->setTime(QTime::fromString(control_.schtime, QStringLiteral("HH:mm")));
        (control_.schkind == 1 ? RadioButton1 : RadioButton2)->setChecked(true);
    } else {
        setWindowTitle(QStringLiteral("计划任务_未执行"));
        RadioButton1->setChecked(true);
        TimeEdit1->setTime(services_.clock->now().time().addSecs(120 * 60));
    }
    QDialog::showEvent(event);
}

void Tf_sch::BitBtn1Click() {
    // Seconds are dropped, and the due time must be strictly later than now: at exactly 10:30:00,
    // a choice of 10:30 is refused.
    const QTime due(TimeEdit1->time().hour(), TimeEdit1->time().minute());
    if (services_.clock->now().time() >= due) {
        services_.prompter->showwarning(QStringLiteral("计划时间不能少于当前时间!"));
    } else {
        control_.schflag = true;
        control_.schtime = TimeEdit1->time().toString(QStringLiteral("HH:mm"));
        control_.schkind = RadioButton1->isChecked() ? 1 : 2;
    }
    // accept runs in both branches; after a refusal, the earlier task settings stay as they were.
    accept();
}

void Tf_sch::BitBtn2Click() {
    // Cancel clears the planned task, including one that is already running.
    control_.schflag = false;
    reject();
}

}  // namespace services

#include "moc_shutdown.cpp"
