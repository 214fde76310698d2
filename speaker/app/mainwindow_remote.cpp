// The main window's remote control: the settings group 远程控制 (its [Remote] section of
// setinfo.ini), the network server started, restarted or stopped from it, and the commands
// a remote request reaches, each the window's own command, refused as the window refuses it.
#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/asrunlog.h"
#include "platform/trace/trace.h"
#include "speaker/app/mainwindow.h"
#include "speaker/app/windows.h"
#include "speaker/bells/playbackchannel.h"
#include "speaker/bellschedule/bellscheduler.h"
#include "speaker/broadcast/calendar.h"
#include "speaker/broadcast/textscheduler.h"
#include "speaker/core/dataset.h"
#include "speaker/core/dm.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/core/services.h"
#include "speaker/editor/documenteditor.h"
#include "speaker/log/asrunrows.h"
#include "speaker/remote/recentevents.h"
#include "speaker/remote/remotehandler.h"
#include "speaker/remote/remoteserver.h"
#include "speaker/services/password.h"
#include "speaker/speech/manualreading.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace app {

namespace {

constexpr int kNoticeIntervalSeconds = 5;  // between the readings of a repeated notice
// How many of the most recent as-run lines a log request and the status answer carry; lastLines
// keeps only that tail.
constexpr int kLogLines = 50;

// Zero-padded 24-hour text, so two such texts compare as strings in time order, e.g. "09:05:00" <
// "14:05:09"; remoteStatus relies on this when it picks what is due.
QString timeText(const QDateTime& t) {
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// Uses the day's note when broadcast::dayNote gives one, otherwise the fixed text 平常日.
QString dayKindText(const broadcast::DayPlan& day) {
    const QString note = broadcast::dayNote(day);
    if (!note.isEmpty()) return note;
    return QStringLiteral("平常日");
}

// Turns the last `last` rows into JSON lines of time, kind name, what and result, oldest first.
// The start index clamps at 0: with 120 rows and last = 50 it starts at 70 and yields rows 70 to
// 119; with 30 rows it yields all 30.
QJsonArray lastLines(const std::vector<asrun::Row>& rows, int last) {
    QJsonArray lines;
    for (size_t i = rows.size() > size_t(last) ? rows.size() - size_t(last) : 0; i < rows.size();
         ++i)
        lines.append(QJsonObject{{QStringLiteral("time"), rows[i].time},
                                 {QStringLiteral("kind"), asrun::kindName(rows[i].kind)},
                                 {QStringLiteral("what"), rows[i].what},
                                 {QStringLiteral("result"), rows[i].result}});
    return lines;
}

// A completed status or a √ mark wins, so a row marked → whose status is completed still counts as
// 已完成. A → mark alone is 播出中, and anything else, an empty mark included, is 待播.
QString planState(const QString& mark, const QString& status) {
    if (status == QLatin1String("completed") || mark == QLatin1String("√"))
        return QStringLiteral("已完成");
    if (mark == QLatin1String("→")) return QStringLiteral("播出中");
    return QStringLiteral("待播");
}

}  // namespace

// Wires the remote commands to the window, loads today's events, and builds the 远程控制 group from
// the saved preferences. Only then does it start (or leave off) the server, because startRemote
// needs remoteHandler_ and the widgets made here.
void Tf_speaker::buildRemote() {
    // Each action is a lambda on this window, so a remote request runs the same code as the
    // window's own command.
    remote::Actions actions;
    actions.status = [this] { return remoteStatus(); };
    actions.today = [this] { return remoteToday(); };
    actions.log = [this](const QDate& day) { return remoteLog(day, kLogLines); };
    actions.stop = [this] { return remoteStop(); };
    // Answers with runplaymp3 as read after setBellsRunning, not with the requested value.
    actions.bells = [this](bool running) {
        bellScheduler_->setBellsRunning(running);
        return remote::Outcome::done({{QStringLiteral("running"), runplaymp3}});
    };
    // playRow gives an empty text when the row was rung; otherwise its text is the reason the
    // request gets back.
    actions.ring = [this](int row) {
        const QString refusal = bellScheduler_->playRow(row);
        return refusal.isEmpty() ? remote::Outcome::done() : remote::Outcome::refused(refusal);
    };
    actions.read = [this](const QString& text, const QString& voice, int times) {
        return remoteRead(text, voice, times);
    };
    actions.todayFlags = [this](bool notext, bool nomusic) {
        return remoteTodayFlags(notext, nomusic);
    };
    // Made before startRemote, which sets this handler's password and secure flag.
    remoteHandler_ =
        std::make_unique<remote::RemoteHandler>(*services_.clock, *services_.trace, actions);
    // Today's log so far, then every event as it is recorded (on whichever thread).
    recentEvents_ = std::make_shared<remote::RecentEvents>();
    // Without an as-run log, the store starts empty and gathers only what the trace records from
    // here on.
    if (services_.asRunLog)
        for (const QJsonObject& e :
             platform::readAsRunLog(services_.asRunLog->fileOf(services_.clock->now().date())))
            recentEvents_->add(e);
    // The sink holds its own copy of the shared pointer, so the store stays alive as long as the
    // trace keeps the sink.
    services_.trace->addSink(
        [recent = recentEvents_](const QJsonObject& event) { recent->add(event); });

    auto* box = new QGroupBox(QStringLiteral("远程控制"));
    box->setObjectName(QStringLiteral("GroupBoxRemote"));
    auto* form = new QGridLayout(box);
    chkRemote = new QCheckBox(QStringLiteral("启用"));
    chkRemote->setObjectName(QStringLiteral("chkRemote"));
    edtRemotePort = new QLineEdit;
    edtRemotePort->setObjectName(QStringLiteral("edtRemotePort"));
    // The validator only limits typing; an empty or partial text can still be present, so
    // btnRemoteSaveClick checks the range again.
    edtRemotePort->setValidator(new QIntValidator(1, 65535, edtRemotePort));
    edtRemotePort->setMaximumWidth(70);
    chkRemoteLocal = new QCheckBox(QStringLiteral("仅本机"));
    chkRemoteLocal->setObjectName(QStringLiteral("chkRemoteLocal"));
    chkRemoteLocal->setToolTip(
        QStringLiteral("只接受本机的连接（127.0.0.1）；不勾选则校园网内都可连接"));
    edtRemotePassword = new QLineEdit;
    edtRemotePassword->setObjectName(QStringLiteral("edtRemotePassword"));
    edtRemotePassword->setEchoMode(QLineEdit::Password);
    edtRemotePassword->setMaxLength(remote::RemoteHandler::kMaxText);
    btnRemoteSave = new QToolButton;
    btnRemoteSave->setObjectName(QStringLiteral("btnRemoteSave"));
    btnRemoteSave->setText(QStringLiteral("保存"));
    lblRemoteState = new QLabel;
    lblRemoteState->setObjectName(QStringLiteral("lblRemoteState"));
    // Selectable, so the listening address shown here can be copied with the mouse.
    lblRemoteState->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* first = new QHBoxLayout;
    first->addWidget(chkRemote);
    first->addWidget(new QLabel(QStringLiteral("端口")));
    first->addWidget(edtRemotePort);
    first->addWidget(chkRemoteLocal);
    first->addWidget(lblRemoteState, 1);
    form->addLayout(first, 0, 0, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("访问密码")), 1, 0);
    form->addWidget(edtRemotePassword, 1, 1);
    form->addWidget(btnRemoteSave, 1, 2);
    connect(btnRemoteSave, &QToolButton::clicked, this, &Tf_speaker::btnRemoteSaveClick);
    // Beside the autostart group, under the dates without broadcasts.
    if (auto* grid = qobject_cast<QGridLayout*>(TabSheet3->layout())) grid->addWidget(box, 3, 0);

    // Read once, only to fill the controls. startRemote reads the preferences again itself, so the
    // saved values, not the widgets, decide how the server starts.
    const core::Preferences prefs = services_.preferences();
    chkRemote->setChecked(prefs.readBool(core::pref::RemoteEnabled));
    edtRemotePort->setText(QString::number(prefs.readInt(core::pref::RemotePort)));
    chkRemoteLocal->setChecked(prefs.readBool(core::pref::RemoteLocalOnly));
    startRemote();
}

// Re-applies the saved [Remote] settings. The stored hash always reaches the handler and the
// placeholder; then the old server is dropped, and a new one starts only when enabled, with a
// hash, a port in range and the network allowed. Each refusal shows in lblRemoteState, and all
// except 未启用 are traced as remote.listen.
void Tf_speaker::startRemote() {
    const core::Preferences prefs = services_.preferences();
    const remote::PasswordHash hash{prefs.readString(core::pref::RemoteSalt),
                                    prefs.readString(core::pref::RemoteHash)};
    // Set before the enabled check, so even a disabled setup leaves the handler with the current
    // hash.
    remoteHandler_->setPassword(hash);
    edtRemotePassword->setPlaceholderText(hash.isSet() ? QStringLiteral("已设置；不修改请留空")
                                                       : QStringLiteral("至少 6 个字符"));
    const int port = prefs.readInt(core::pref::RemotePort);
    const bool localOnly = prefs.readBool(core::pref::RemoteLocalOnly);
    // The old server goes before any check, so saving with 启用 cleared, or any failed start, leaves
    // nothing listening.
    remoteServer_.reset();
    // Records remote.listen with the port, a result of ok, off or failed, and a reason when there
    // is one, then puts `shown` in the state label. It captures by reference and is only called
    // before this function returns.
    auto told = [&](const char* result, const QString& reason, const QString& shown) {
        QJsonObject fields{{QStringLiteral("port"), port}, {QStringLiteral("result"), result}};
        if (!reason.isEmpty()) fields.insert(QStringLiteral("reason"), reason);
        services_.trace->record(QStringLiteral("remote.listen"), fields);
        lblRemoteState->setText(shown);
    };
    if (!prefs.readBool(core::pref::RemoteEnabled)) {
        lblRemoteState->setText(QStringLiteral("未启用"));
        return;
    }
    // With no stored hash the server is not started; the reason goes to status panel 3, the trace
    // and the label alike.
    if (!hash.isSet()) {
        const QString why = QStringLiteral("远程控制没有设置访问密码，未启动");
        setStatusText(3, why);
        told("failed", why, why);
        return;
    }
    // A stored port outside 1 to 65535, e.g. 0 or 70000, is refused here before it is narrowed to
    // quint16, where 70000 would become 4464.
    if (port < 1 || port > 65535) {
        const QString why = QStringLiteral("远程控制的端口 %1 不可用").arg(port);
        setStatusText(3, why);
        told("failed", why, why);
        return;
    }
    // When the services forbid network use, the refusal is traced as off and shown only in the
    // label, not on status panel 3.
    if (!services_.networkAllowed) {
        told("off", QStringLiteral("预演不打开网络端口"), QStringLiteral("预演中不监听"));
        return;
    }
    // HTTPS is tried only when both remote.crt and remote.key exist among the program files; with
    // either one missing, both paths are passed empty.
    const QString cert = services_.programFile(QStringLiteral("remote.crt"));
    const QString key = services_.programFile(QStringLiteral("remote.key"));
    const bool https = QFileInfo::exists(cert) && QFileInfo::exists(key);
    remoteServer_ = std::make_unique<remote::RemoteServer>(*remoteHandler_);
    const auto listening = remoteServer_->start(quint16(port), localOnly, https ? cert : QString(),
                                                https ? key : QString());
    // On failure remoteServer_ is left null, and the server's reason is shown on panel 3, in the
    // trace and in the label.
    if (!listening.ok) {
        remoteServer_.reset();
        setStatusText(3, QStringLiteral("远程控制无法启动：") + listening.reason);
        told("failed", listening.reason, QStringLiteral("无法启动：") + listening.reason);
        return;
    }
    // Takes what the server reports rather than the https choice above, so the handler follows the
    // protocol actually in use.
    remoteHandler_->setSecure(listening.https);
    const QString where =
        QStringLiteral("%1://%2:%3/")
            .arg(listening.https ? QStringLiteral("https") : QStringLiteral("http"),
                 localOnly ? QStringLiteral("127.0.0.1") : QStringLiteral("本机地址"))
            .arg(listening.port);
    setStatusText(3, QStringLiteral("远程控制已启动：") + where);
    told("ok", QString(), QStringLiteral("正在监听 ") + where);
}

// Validates the form, asks for the program password, writes the [Remote] keys and restarts the
// server through startRemote. Every failed check returns before anything is written.
void Tf_speaker::btnRemoteSaveClick() {
    bool portOk = false;
    // Surrounding spaces are allowed: " 8080 " gives 8080, while "80a" or an empty field fails
    // portOk.
    const int port = edtRemotePort->text().trimmed().toInt(&portOk);
    if (!portOk || port < 1 || port > 65535) {
        services_.prompter->showwarning(QStringLiteral("端口应为 1 到 65535 之间的数!"));
        return;
    }
    const QString password = edtRemotePassword->text();
    // An empty field means keep the stored password; a typed one shorter than kMinPasswordLength
    // is refused.
    if (!password.isEmpty() && password.size() < remote::kMinPasswordLength) {
        services_.prompter->showwarning(
            QStringLiteral("远程控制的访问密码至少要 %1 个字符!").arg(remote::kMinPasswordLength));
        return;
    }
    core::Preferences prefs = services_.preferences();
    // Only the stored hash is looked at here, not the salt.
    const bool hasPassword = !prefs.readString(core::pref::RemoteHash).isEmpty();
    // Enabling needs a password, either typed now or stored earlier.
    if (chkRemote->isChecked() && password.isEmpty() && !hasPassword) {
        services_.prompter->showwarning(
            QStringLiteral("启用远程控制前请先设置访问密码（至少 %1 个字符）!")
                .arg(remote::kMinPasswordLength));
        return;
    }
    // Opening the program to the network changes the broadcasting set-up: the program
    // password first.
    if (windows_ && !services::askPassword(services_, *windows_->f_password)) return;
    // The salt and hash are written only when a password was typed, so an empty field keeps the
    // old ones.
    prefs.writeBool(core::pref::RemoteEnabled, chkRemote->isChecked());
    prefs.writeInt(core::pref::RemotePort, port);
    prefs.writeBool(core::pref::RemoteLocalOnly, chkRemoteLocal->isChecked());
    if (!password.isEmpty()) {
        const remote::PasswordHash hash = remote::hashPassword(password);
        prefs.writeString(core::pref::RemoteSalt, hash.salt);
        prefs.writeString(core::pref::RemoteHash, hash.hash);
    }
    // Cleared, so the typed password does not stay in the field.
    edtRemotePassword->clear();
    startRemote();
    services_.tellSaved(prefs);
}

// ---------------------------------------------------------------- what a request reads

QJsonObject Tf_speaker::remoteToday() {
    // One clock reading serves the date, the clock text and the weekday, so the answer cannot
    // straddle midnight between them.
    const QDateTime now = services_.clock->now();
    const QString nowText = timeText(now);
    const int weekday = runWeekday(now.date());
    QJsonArray bells;
    bellschedule::BellGrid& grid = bellScheduler_->grid();
    using G = bellschedule::BellGrid;
    for (int r = 1; r <= grid.entryRows(); ++r) {
        // Reads the weekday's own column, e.g. weekday 3 reads ColMonday + 2. A row counts only if
        // that cell holds kTick and music is not off today; a weekday outside 1 to 7 gives false.
        const bool today = weekday >= 1 && weekday <= 7 &&
                           grid.cell(r, G::ColMonday - 1 + weekday) == G::kTick && !nomusicday;
        bells.append(QJsonObject{{QStringLiteral("row"), r},
                                 {QStringLiteral("start"), grid.cell(r, G::ColStart)},
                                 {QStringLiteral("end"), grid.cell(r, G::ColEnd)},
                                 {QStringLiteral("name"), grid.cell(r, G::ColName)},
                                 {QStringLiteral("mark"), grid.cell(r, G::ColMark)},
                                 {QStringLiteral("today"), today}});
    }
    QJsonArray plans;
    // Without a text scheduler, the plans array stays empty.
    if (textScheduler_) {
        using L = broadcast::TodayList;
        const L& list = textScheduler_->list();
        // With notextday, every row reads 今日不播, which also keeps it out of remoteStatus's next
        // list, since that list takes only 待播.
        for (int r = 1; r <= list.planRows(); ++r)
            plans.append(QJsonObject{
                {QStringLiteral("row"), r},
                {QStringLiteral("start"), list.at(r, L::ColStart)},
                {QStringLiteral("end"), list.at(r, L::ColEnd)},
                {QStringLiteral("title"), list.at(r, L::ColTitle)},
                {QStringLiteral("state"),
                 notextday ? QStringLiteral("今日不播")
                           : planState(list.at(r, L::ColMark), list.at(r, L::ColStatus))}});
    }
    // An ordinary day reports normal; any other kind reports its kindCode.
    return {{QStringLiteral("date"), now.date().toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("clock"), nowText},
            {QStringLiteral("kind"), today_.kind == broadcast::DayKind::Normal
                                         ? QStringLiteral("normal")
                                         : broadcast::kindCode(today_.kind)},
            {QStringLiteral("dayText"), dayKindText(today_)},
            {QStringLiteral("notext"), notextday},
            {QStringLiteral("nomusic"), nomusicday},
            {QStringLiteral("timetable"), bellScheduler_->ringingTimetable()},
            {QStringLiteral("bells"), bells},
            {QStringLiteral("plans"), plans}};
}

// Builds on remoteToday's answer and adds what plays now, the next five due items, the bells
// switch, the voices and today's last log lines. Reusing its clock text keeps both parts on one
// clock reading.
QJsonObject Tf_speaker::remoteStatus() {
    QJsonObject status = remoteToday();
    const QString nowText = status.value(QStringLiteral("clock")).toString();
    // What plays now: a reading first (it is what the hall hears over any music).
    QJsonObject playing{{QStringLiteral("kind"), QStringLiteral("none")},
                        {QStringLiteral("text"), QString()},
                        {QStringLiteral("position"), 0},
                        {QStringLiteral("length"), 0}};
    // A running reading is checked first and hides any stream that plays under it.
    const bool reading = reading_ && reading_->active();
    if (reading) {
        // planplaying separates a plan's text from a manual reading; both quote asrun::firstWords
        // of Memo1 with 30.
        const bool plan = textScheduler_ && textScheduler_->planplaying;
        playing[QStringLiteral("kind")] = plan ? QStringLiteral("plan") : QStringLiteral("reading");
        playing[QStringLiteral("text")] =
            (plan ? QStringLiteral("文稿：") : QStringLiteral("朗读：")) +
            asrun::firstWords(Memo1->toPlainText(), 30);
    } else if (channel_->hasStream()) {
        // A positive activeRow means a bell row is playing; any other stream is reported as music.
        const int bell = bellScheduler_->activeRow();
        const QString file = QFileInfo(channel_->currentFile()).fileName();
        playing[QStringLiteral("kind")] =
            bell > 0 ? QStringLiteral("bell") : QStringLiteral("music");
        playing[QStringLiteral("text")] =
            bell > 0 ? QStringLiteral("铃声：%1（%2）").arg(bellScheduler_->activeName(), file)
                     : QStringLiteral("音乐：") + file;
        // The position is cut to whole seconds.
        playing[QStringLiteral("position")] = int(channel_->positionSeconds());
        playing[QStringLiteral("length")] = channel_->lengthSeconds();
    }
    status.insert(QStringLiteral("playing"), playing);
    // The next five things due today, bells and plans by their start.
    struct Due {
        QString time, kind, name;
    };
    std::vector<Due> due;
    // Takes a bell only if it rings today, is not yet marked, and starts after now as text. At
    // 14:05:09, a start of 14:10:00 counts, but 14:05:09 does not.
    for (const QJsonValue& v : status.value(QStringLiteral("bells")).toArray()) {
        const QJsonObject b = v.toObject();
        if (b.value(QStringLiteral("today")).toBool() &&
            b.value(QStringLiteral("mark")).toString().isEmpty() &&
            b.value(QStringLiteral("start")).toString() > nowText)
            due.push_back({b.value(QStringLiteral("start")).toString(), QStringLiteral("铃声"),
                           b.value(QStringLiteral("name")).toString()});
    }
    // Only 待播 plans count, so finished, playing and 今日不播 rows are left out.
    for (const QJsonValue& v : status.value(QStringLiteral("plans")).toArray()) {
        const QJsonObject p = v.toObject();
        if (p.value(QStringLiteral("state")).toString() == QLatin1String("待播") &&
            p.value(QStringLiteral("start")).toString() > nowText)
            due.push_back({p.value(QStringLiteral("start")).toString(), QStringLiteral("文稿"),
                           p.value(QStringLiteral("title")).toString()});
    }
    // A stable sort keeps bells ahead of plans at equal times, and each group keeps its row order.
    std::stable_sort(due.begin(), due.end(),
                     [](const Due& a, const Due& b) { return a.time < b.time; });
    QJsonArray next;
    // At most five entries, the earliest first.
    for (size_t i = 0; i < due.size() && i < 5; ++i)
        next.append(QJsonObject{{QStringLiteral("time"), due[i].time},
                                {QStringLiteral("kind"), due[i].kind},
                                {QStringLiteral("name"), due[i].name}});
    status.insert(QStringLiteral("next"), next);
    status.insert(QStringLiteral("bellsRunning"), runplaymp3);
    QJsonArray voices;
    // The voices are the entries of the window's voice box; remoteRead accepts only these names.
    for (int i = 0; i < flatComboBox1->count(); ++i) voices.append(flatComboBox1->itemText(i));
    status.insert(QStringLiteral("voices"), voices);
    status.insert(QStringLiteral("voice"), flatComboBox1->currentText());
    // Goes through remoteLog, so repeated status requests reuse today's cached lines.
    status.insert(QStringLiteral("log"), remoteLog(services_.clock->now().date(), kLogLines));
    return status;
}

// Today's lines come from the in-memory event store; any other day is read from that day's as-run
// file on every request.
QJsonArray Tf_speaker::remoteLog(const QDate& day, int last) {
    if (day == services_.clock->now().date()) {
        // Today's from memory: the page asks every two seconds.
        const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
        // The lines are rebuilt only when the store's generation or the day has changed since the
        // last build; between events, repeated polls return the same array.
        const quint64 generation = recentEvents_->generation();
        if (generation != recentGeneration_ || dayText != recentDay_) {
            recentLines_ = lastLines(asrun::describe(recentEvents_->of(dayText)), last);
            recentGeneration_ = generation;
            recentDay_ = dayText;
        }
        return recentLines_;
    }
    if (!services_.asRunLog) return {};  // a rehearsal without --log keeps none
    // Each call reads and describes the whole file again, then keeps the last `last` lines.
    return lastLines(asrun::describe(platform::readAsRunLog(services_.asRunLog->fileOf(day))),
                     last);
}

// ---------------------------------------------------------------- what a request does

remote::Outcome Tf_speaker::remoteStop() {
    // The two stop buttons of the window: the reading's, then the channel's.
    bool stopped = false;
    // The reading stops before the channel, as the window's two stop buttons would do in that
    // order.
    if (reading_ && reading_->active()) {
        reading_->SB_stopClick();
        stopped = true;
    }
    if (channel_->hasStream()) {
        channel_->mp3_stopClick();
        stopped = true;
    }
    // stopped is false when nothing was playing; that is still answered as done.
    return remote::Outcome::done({{QStringLiteral("stopped"), stopped}});
}

// The checks run in order and each refuses before anything changes: no engine, a reading running,
// a document import, an unknown voice, no voice chosen.
remote::Outcome Tf_speaker::remoteRead(const QString& text, const QString& voice, int times) {
    if (!reading_) return remote::Outcome::refused(QStringLiteral("本机没有语音引擎，不能朗读"));
    // As on the PC: the reading buttons are off while a reading runs.
    if (reading_->active())
        return remote::Outcome::refused(QStringLiteral("正在朗读，请先停止播放再朗读通知"));
    if (documentEditor() && documentEditor()->importing())
        return remote::Outcome::refused(QStringLiteral("电脑上正在导入文档，请稍后再试"));
    // An empty voice keeps the current choice. A named voice is looked up among the box entries,
    // and the box keeps the new choice after the request.
    if (!voice.isEmpty()) {
        const int index = flatComboBox1->findText(voice);
        if (index < 0) return remote::Outcome::refused(QStringLiteral("没有这个语音：") + voice);
        flatComboBox1->setCurrentIndex(index);
    }
    // This also refuses when no voice was given and the box's current text is blank.
    if (flatComboBox1->currentText().trimmed().isEmpty())
        return remote::Outcome::refused(QStringLiteral("请选择语音引擎!"));
    // The notice takes the editor's place as a plan's text does: unsaved text is set aside.
    if (documentEditor())
        documentEditor()->showPlanText(QStringLiteral("远程通知"), text, false);
    else
        Memo1->setPlainText(text);
    // times and kNoticeIntervalSeconds go to loopWholeText; the answer echoes the voice actually
    // selected and times.
    reading_->loopWholeText(times, kNoticeIntervalSeconds);
    return remote::Outcome::done({{QStringLiteral("voice"), flatComboBox1->currentText()},
                                  {QStringLiteral("times"), times}});
}

// Edits today's one-day Holiday rule, or appends one if none exists, then checks whether the
// window's flags now match the request.
remote::Outcome Tf_speaker::remoteTodayFlags(bool notext, bool nomusic) {
    // Today's own date rule of the dates without broadcasts, changed or added as 增加 does;
    // its evaluation follows the post.
    core::Dataset& ds = dm_.Q_holiday();
    const QDate today = services_.clock->now().date();
    int ruleId = 0;
    // Only a Holiday rule that both starts and ends today is taken, and the first such rule wins;
    // a longer range covering today is left alone.
    for (const broadcast::CalendarRule& rule : broadcast::readRules(ds))
        if (rule.date == today && rule.end == today && rule.kind == broadcast::DayKind::Holiday) {
            ruleId = rule.id;
            break;
        }
    // A matching rule is edited even when both flags are false; it is kept with both off, not
    // removed.
    if (ruleId != 0) {
        if (!ds.locate(QStringLiteral("id"), ruleId) || !ds.edit())
            return remote::Outcome::refused(QStringLiteral("无法修改今天的不播音设置"));
    } else {
        // With no rule and nothing to turn off, nothing is written, and the current flags are
        // answered.
        if (!notext && !nomusic)
            return remote::Outcome::done(
                {{QStringLiteral("notext"), notextday}, {QStringLiteral("nomusic"), nomusicday}});
        if (!ds.append())
            return remote::Outcome::refused(QStringLiteral("无法增加今天的不播音设置"));
        // The new rule's date is today, stamped with the current time.
        ds.setField(QStringLiteral("date"), QDateTime(today, services_.clock->now().time())
                                                .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        ds.setField(QStringLiteral("remark"), QStringLiteral("远程控制"));
    }
    // Both flags are written on either path, the edited rule or the appended one.
    ds.setField(QStringLiteral("txt"), notext);
    ds.setField(QStringLiteral("mp3"), nomusic);
    // A failed post is cancelled, so the dataset keeps no half-made edit or new row.
    if (!ds.post()) {
        ds.cancel();
        return remote::Outcome::refused(
            QStringLiteral("无法保存今天的不播音设置（数据库写入失败）"));
    }
    // Another rule of today's calendar (a make-up or special day) may still decide the day.
    if (notextday != notext || nomusicday != nomusic)
        return remote::Outcome::refused(
            QStringLiteral("已记下，但今天的校历另有安排，请在电脑的校历里修改"));
    // Reached only when the window's flags already match the request, so the answer states the
    // flags now in force.
    return remote::Outcome::done(
        {{QStringLiteral("notext"), notextday}, {QStringLiteral("nomusic"), nomusicday}});
}

}  // namespace app
