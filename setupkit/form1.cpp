/*
 * Shows the installer window and drives one install. btnnextClick checks the chosen folder, then
 * runs install and the launcher writing on a QThread of its own, and finish reports the outcome in
 * the memo, the trace and a message. The controls are disabled while the worker runs and
 * re-enabled on failure. After a success the install button is hidden and leaving no longer asks.
 * The worker sends progress by queued calls to the form, and the destructor waits for it to end.
 */
#include "setupkit/form1.h"

#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "setupkit/launchers.h"
#include "setupkit/running.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace setupkit {

namespace {

// Base of the window title and the message caption; the install appends a state suffix to the
// title.
const QString kCaption = QStringLiteral("Quilla安装程序");

}  // namespace

// Written by the worker thread and read by finish on the form's thread. The shared_ptr keeps it
// alive between the two, and the thread's finished signal orders the writes before the read.
struct TForm1::Outcome {
    InstallResult result;
    QStringList launchers;
};

TForm1::TForm1(std::optional<Payload> payload, platform::Prompter& prompter, platform::Trace* trace,
               QWidget* parent)
    : QWidget(parent), payload_(std::move(payload)), prompter_(prompter), trace_(trace) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kCaption);
    // finish starts the program through this member. By default it is started detached, with no
    // arguments and the install folder as its working directory.
    startProgram = [](const QString& program, const QString& folder) {
        return QProcess::startDetached(program, {}, folder);
    };

    Label1 = new QLabel(QStringLiteral("欢迎使用Quilla安装程序"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAutoFillBackground(true);
    Label1->setBackgroundRole(QPalette::Base);
    Label1->setMargin(12);
    Label2 = new QLabel(QStringLiteral("安装信息"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    chbstart = new QCheckBox(QStringLiteral("创建\"开始\"菜单快捷方式"), this);
    chbstart->setObjectName(QStringLiteral("chbstart"));
    chbstart->setChecked(true);
    chbrun = new QCheckBox(QStringLiteral("安装完成,自动运行软件"), this);
    chbrun->setObjectName(QStringLiteral("chbrun"));
    chbrun->setChecked(true);
    chbdesktop = new QCheckBox(QStringLiteral("创建桌面快捷方式"), this);
    chbdesktop->setObjectName(QStringLiteral("chbdesktop"));
    chbdesktop->setChecked(true);
    // The box stays checked while hidden, so its state still adds the desktop folder in
    // btnnextClick.
    chbdesktop->hide();  // a desktop launcher is always made
    chbreplace = new QCheckBox(QStringLiteral("用初始数据替换原有的计划、时间表和设置"), this);
    chbreplace->setObjectName(QStringLiteral("chbreplace"));
    chbreplace->setToolTip(QStringLiteral("原有的数据会先另存到安装目录的 backup 文件夹"));
    Label3 = new QLabel(QStringLiteral("选择安装路径:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    edtpath = new QLineEdit(QDir::home().filePath(QStringLiteral("Quilla")), this);
    edtpath->setObjectName(QStringLiteral("edtpath"));
    Button1 = new QPushButton(QStringLiteral("更改路径..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMinimumHeight(110);
    btnnext = new QPushButton(QStringLiteral("安装"), this);
    btnnext->setObjectName(QStringLiteral("btnnext"));
    btnnext->setDefault(true);
    btnexit = new QPushButton(QStringLiteral("退出"), this);
    btnexit->setObjectName(QStringLiteral("btnexit"));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 12);
    body->addWidget(Label2);
    body->addWidget(chbstart);
    body->addWidget(chbrun);
    body->addWidget(chbdesktop);
    body->addWidget(chbreplace);
    body->addSpacing(6);
    body->addWidget(Label3);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(edtpath, 1);
    pathRow->addWidget(Button1);
    body->addLayout(pathRow);
    body->addWidget(ProgressBar1);
    body->addWidget(Memo1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnnext);
    buttons->addWidget(btnexit);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label1);
    layout->addLayout(body, 1);
    resize(520, 400);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(btnnext, &QPushButton::clicked, this, &TForm1::btnnextClick);
    connect(btnexit, &QPushButton::clicked, this, &TForm1::btnexitClick);
}

TForm1::~TForm1() {
    // The worker reads payload_ and queues calls to the form, so the form waits for it before its
    // members go.
    if (worker_) worker_->wait();
}

QString reinstallQuestion(bool replaceUserData) {
    return replaceUserData
               ? QStringLiteral(
                     "该目录已安装Quilla。继续安装将更换其中的程序，并用初始数据替换原有的"
                     "计划、时间表和设置（原有数据先另存到 backup 文件夹）。要继续吗？")
               : QStringLiteral(
                     "该目录已安装Quilla。继续安装将更换其中的程序，原有的计划、时间表、"
                     "设置和声音文件都保留不变。要继续吗？");
}

QString TForm1::targetFolder() const {
    QString path = edtpath->text().trimmed();
    // Only "~" alone or a leading "~/" is expanded: "~/apps" becomes the home folder plus "/apps",
    // while "~other" stays as typed.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // A relative entry is made absolute against the current working folder and cleaned. Blank
    // input gives a null string, which btnnextClick refuses.
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void TForm1::Button1Click() {
    const QString chosen =
        prompter_.chooseFolder(QStringLiteral("选择安装路径"), edtpath->text().trimmed());
    if (!chosen.isEmpty()) edtpath->setText(QDir::toNativeSeparators(chosen));
}

void TForm1::btnnextClick() {
    // A second click during an install does nothing.
    if (busy()) return;
    const QString target = targetFolder();
    if (target.isEmpty()) {
        prompter_.message({platform::MessageKind::Information, kCaption,
                           QStringLiteral("请输入安装路径!"), QMessageBox::Ok});
        return;
    }
    if (!payload_) {
        prompter_.message({platform::MessageKind::Error, kCaption,
                           QStringLiteral("安装程序已损坏：其中没有可安装的文件。"),
                           QMessageBox::Ok});
        return;
    }
    // Checked before the reinstall question, so that question is never asked while a copy from the
    // target is still running.
    if (const QStringList running = runningIn(target); !running.isEmpty()) {
        prompter_.message({platform::MessageKind::Warning, kCaption,
                           QStringLiteral("该目录中的Quilla正在运行：%1\n请先退出它，再安装。")
                               .arg(running.join(QStringLiteral("、"))),
                           QMessageBox::Ok});
        return;
    }
    // The question is asked only over an existing installation, and answering no leaves every
    // control as it was.
    if (hasInstallation(target) && !prompter_.askyesno(reinstallQuestion(chbreplace->isChecked())))
        return;

    setWindowTitle(kCaption + QStringLiteral("..正在安装"));
    // The desktop and menu choices are copied below, but chbrun is read only in finish, so it
    // stays live during the install.
    for (QWidget* w : {static_cast<QWidget*>(btnnext), static_cast<QWidget*>(btnexit),
                       static_cast<QWidget*>(Button1), static_cast<QWidget*>(edtpath),
                       static_cast<QWidget*>(chbreplace)})
        w->setEnabled(false);
    Memo1->clear();
    ProgressBar1->setValue(0);

    InstallOptions options;
    options.target = target;
    options.replaceUserData = chbreplace->isChecked();
    options.stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const bool desktop = chbdesktop->isChecked();
    const bool menu = chbstart->isChecked();
    auto outcome = std::make_shared<Outcome>();
    // Everything is captured by value except the form itself, whose payload_ the worker reads;
    // payload_ was checked non-empty above.
    worker_.reset(QThread::create([this, options, desktop, menu, outcome] {
        const Payload& payload = *payload_;
        outcome->result =
            install(payload, options, [this](qint64 done, qint64 total, const QString&) {
                // Integer division rounds down, so 3 of 4 gives 75. A total of 0 counts as
                // finished at 100 and avoids dividing by zero.
                const int percent = total > 0 ? int(done * 100 / total) : 100;
                QMetaObject::invokeMethod(
                    this, [this, percent] { ProgressBar1->setValue(percent); },
                    Qt::QueuedConnection);
            });
        // Launchers are written only after a successful install, so a failed install reaches
        // finish with none.
        if (!outcome->result.ok) return;
        QStringList folders;
        if (desktop) folders << desktopFolder();
        if (menu) folders << applicationsFolder(options.target);
        for (const QString& into : folders) {
            if (into.isEmpty()) continue;  // no desktop folder on this machine
            QString error;
            const QString written = writeLauncher(into, options.target, &error);
            // The first launcher that cannot be written ends the worker with the result marked
            // failed. Launchers written before it stay in the list.
            if (written.isEmpty()) {
                outcome->result.ok = false;
                outcome->result.failed = QDir(into).filePath(launcherName());
                outcome->result.reason = error;
                return;
            }
            outcome->launchers << written;
        }
    }));
    // finished is emitted from the worker thread, so this handler runs queued on the form's
    // thread. wait() lets the thread end fully before the QThread is deleted, since deleting a
    // running QThread aborts the program.
    connect(worker_.get(), &QThread::finished, this, [this, outcome, target] {
        worker_->wait();
        worker_.reset();
        finish(*outcome, target);
    });
    worker_->start();
}

void TForm1::finish(const Outcome& outcome, const QString& target) {
    const InstallResult& r = outcome.result;
    QStringList lines;
    for (const QString& f : r.written) lines << QStringLiteral("写入 %1").arg(f);
    for (const QString& f : r.kept) lines << QStringLiteral("保留原有的 %1").arg(f);
    for (const QString& f : r.saved) lines << QStringLiteral("原有的数据另存为 %1").arg(f);
    const bool everyone = systemWideMenu(target);
    for (const QString& f : outcome.launchers) {
        // A launcher is labelled as in every user's menu only when the menu is system-wide and the
        // launcher lies directly in the target's applications folder.
        const bool menuForEveryone = everyone && QFileInfo(f).path() == applicationsFolder(target);
        lines << (menuForEveryone ? QStringLiteral("快捷方式 %1（所有用户的菜单）")
                                  : QStringLiteral("快捷方式 %1"))
                     .arg(f);
    }
    if (!r.ok) lines << QStringLiteral("失败 %1：%2").arg(r.failed, r.reason);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    if (trace_)
        trace_->record(
            QStringLiteral("install"),
            {{QStringLiteral("folder"), target},
             {QStringLiteral("result"), r.ok ? QStringLiteral("ok") : QStringLiteral("failed")},
             {QStringLiteral("failed"), r.failed},
             {QStringLiteral("reason"), r.reason},
             {QStringLiteral("written"), QJsonArray::fromStringList(r.written)},
             {QStringLiteral("kept"), QJsonArray::fromStringList(r.kept)},
             {QStringLiteral("saved"), QJsonArray::fromStringList(r.saved)},
             {QStringLiteral("launchers"), QJsonArray::fromStringList(outcome.launchers)}});
    // Exit comes back in either case; the other controls come back only on failure, so a finished
    // install cannot be started again.
    btnexit->setEnabled(true);
    if (!r.ok) {
        setWindowTitle(kCaption);
        for (QWidget* w : {static_cast<QWidget*>(btnnext), static_cast<QWidget*>(Button1),
                           static_cast<QWidget*>(edtpath), static_cast<QWidget*>(chbreplace)})
            w->setEnabled(true);
        const QString done = r.written.isEmpty() ? QStringLiteral("还没有写入任何文件。")
                                                 : QStringLiteral("已经写入的文件：\n") +
                                                       r.written.join(QLatin1Char('\n'));
        // QDir::filePath returns an absolute name unchanged, so a launcher path set by the worker
        // stays whole, while a relative name is joined to the target.
        prompter_.message({platform::MessageKind::Error, kCaption,
                           QStringLiteral("安装没有完成：无法写入 %1\n原因：%2\n\n%3")
                               .arg(QDir(target).filePath(r.failed), r.reason, done),
                           QMessageBox::Ok});
        emit finished(false);
        return;
    }
    installed_ = true;
    ProgressBar1->setValue(100);
    setWindowTitle(kCaption + QStringLiteral("..安装完成"));
    btnnext->hide();
    if (chbrun->isChecked()) {
        // The program started is "speaker" in the install folder. Whether it started goes to the
        // trace only.
        const QString program = QDir(target).filePath(QStringLiteral("speaker"));
        const bool started = startProgram(program, target);
        if (trace_)
            trace_->record(QStringLiteral("run"), {{QStringLiteral("program"), program},
                                                   {QStringLiteral("started"), started}});
    }
    emit finished(true);
}

void TForm1::btnexitClick() {
    if (busy()) return;
    if (!installed_ &&
        prompter_.message({platform::MessageKind::Question, QStringLiteral("退出安装"),
                           QStringLiteral("确定要退出本程序的安装吗?"),
                           QMessageBox::Ok | QMessageBox::Cancel}) != QMessageBox::Ok)
        return;
    // Set so that closeEvent does not ask the same question again.
    leaving_ = true;
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Leaving through the close box asks as the button does; never while files are written.
    if (busy() || (!leaving_ && !installed_ &&
                   prompter_.message({platform::MessageKind::Question, QStringLiteral("退出安装"),
                                      QStringLiteral("确定要退出本程序的安装吗?"),
                                      QMessageBox::Ok | QMessageBox::Cancel}) != QMessageBox::Ok)) {
        // Ignoring the event keeps the window open, both during an install and after the question
        // is declined.
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace setupkit

#include "moc_form1.cpp"
