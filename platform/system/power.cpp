/*
 * Implements PowerControl twice: a system control that talks to logind on the system bus, and a
 * recording one that only counts. The system control subscribes to PrepareForShutdown in its
 * constructor and relays it as systemEnding. Its powerOff tries logind's PowerOff first and starts
 * systemctl only when logind is absent from the bus.
 */
#include "platform/system/power.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

class SystemPowerControl final : public PowerControl {
    Q_OBJECT
public:
    SystemPowerControl() {
        QDBusConnection::systemBus().connect(kService, kPath, kManager,
                                             QStringLiteral("PrepareForShutdown"), this,
                                             SLOT(prepareForShutdown(bool)));
    }

    bool powerOff(QString* error) override {
        QDBusInterface manager(kService, kPath, kManager, QDBusConnection::systemBus());
        // An invalid interface, with no logind or no system bus, goes straight to systemctl.
        if (manager.isValid()) {
            // interactive = false: never wait for a password prompt nobody will answer.
            const QDBusReply<void> reply = manager.call(QStringLiteral("PowerOff"), false);
            if (reply.isValid()) return true;
            // A refusal (no permission, inhibited) is logind's answer: report it.
            if (reply.error().type() != QDBusError::ServiceUnknown) {
                if (error) *error = reply.error().message();
                return false;
            }
        }
        // No logind on the bus: systemctl reports its own refusal in the system log.
        if (QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("poweroff")}))
            return true;
        if (error) *error = QStringLiteral("systemctl poweroff did not start");
        return false;
    }

private slots:
    // logind also sends this signal with false when a pending shutdown is over or cancelled, so
    // only true is passed on.
    void prepareForShutdown(bool starting) {
        if (starting) emit systemEnding();
    }
};

}  // namespace

std::unique_ptr<PowerControl> makeSystemPowerControl() {
    return std::make_unique<SystemPowerControl>();
}

bool RecordingPowerControl::powerOff(QString* error) {
    ++requests;
    // With an empty refusal every request succeeds, and requests still counts it.
    if (refusal.isEmpty()) return true;
    if (error) *error = refusal;
    return false;
}

}  // namespace platform

#include "power.moc"

#include "moc_power.cpp"
