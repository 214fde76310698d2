#pragma once
// Switching the computer off, and hearing that the system is about to shut down or restart.
// The program uses the system's control; tests and rehearsals use the recording one, which
// never touches the machine.

#include <QObject>
#include <QString>

#include <memory>

namespace platform {

class PowerControl : public QObject {
    Q_OBJECT
public:
    // Asks the system to power the computer off. False with `error` when it was refused.
    virtual bool powerOff(QString* error) = 0;

signals:
    // The system is about to shut down or restart (not a request of ours to act on).
    void systemEnding();
};

// logind's Manager.PowerOff over the system bus (no interactive authentication), falling back
// to `systemctl poweroff`; emits systemEnding on logind's PrepareForShutdown.
std::unique_ptr<PowerControl> makeSystemPowerControl();

// Records the requests; `refusal`, when set, is returned as the error of every request.
class RecordingPowerControl : public PowerControl {
    Q_OBJECT
public:
    bool powerOff(QString* error) override;
    int requests = 0;
    QString refusal;
};

}  // namespace platform
