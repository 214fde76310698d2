// The main window's as-run log: a log that cannot be written is told once in the status bar;
// old logs go at the change of date (and at the start); the menu 记录 opens the log viewer and
// the day preview.
#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/asrunlog.h"
#include "platform/trace/trace.h"
#include "speaker/app/mainwindow.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/core/services.h"
#include "speaker/log/fasrunlog.h"
#include "speaker/log/fpreview.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QThreadPool>

namespace app {

void Tf_speaker::buildAsRunLog() {
    if (platform::AsRunLog* log = services_.asRunLog) {
        // Called on whichever thread recorded the event, inside the trace: the status bar and
        // the trace are reached later, on this thread.
        QPointer<Tf_speaker> self(this);
        log->setProblemHandler([self](const QString& file, const QString& reason) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, file, reason] {
                    if (!self) return;
                    if (reason.isEmpty()) {
                        self->setStatusText(3, QStringLiteral("播出记录已恢复写入"));
                        self->services_.trace->record(QStringLiteral("log.resume"),
                                                      {{QStringLiteral("file"), file}});
                    } else {
                        self->setStatusText(3, QStringLiteral("播出记录无法写入：") + file);
                        self->services_.trace->record(
                            QStringLiteral("log.fail"),
                            {{QStringLiteral("file"), file}, {QStringLiteral("reason"), reason}});
                    }
                },
                Qt::QueuedConnection);
        });
    }
    connect(this, &Tf_speaker::dateChanged, this, &Tf_speaker::removeOldLogs);
    buildLogMenu();
    removeOldLogs(services_.clock->now().date());
}

void Tf_speaker::buildLogMenu() {
    // 记录 goes before 帮助, the last menu.
    auto* menu = new QMenu(QStringLiteral("记录(&L)"), this);
    const QList<QAction*> menus = menuBar()->actions();
    if (menus.isEmpty())
        menuBar()->addMenu(menu);
    else
        menuBar()->insertMenu(menus.last(), menu);
    logWindow_ = new asrun::Fasrunlog(services_, this);
    logWindow_->setWindowFlag(Qt::Window);
    connect(addAction(menu, "N_asrunlog", QStringLiteral("播出记录(&R)"), true),
            &QAction::triggered, this, [this] {
                logWindow_->show();
                logWindow_->raise();
            });
    previewWindow_ = new asrun::Fpreview(services_, this);
    previewWindow_->setWindowFlag(Qt::Window);
    connect(addAction(menu, "N_preview", QStringLiteral("播出预演(&P)"), true), &QAction::triggered,
            this, [this] {
                previewWindow_->show();
                previewWindow_->raise();
            });
}

void Tf_speaker::removeOldLogs(const QDate& today) {
    const int days = core::Preferences(services_.iniPath()).readInt(core::pref::LogDays);
    const QString folder = services_.programFile(QStringLiteral("logs"));
    // A folder of thousands of logs takes a while to thin out: never on this thread.
    QThreadPool::globalInstance()->start(
        [folder, today, days] { platform::removeOldLogs(folder, today, days); });
}

}  // namespace app
