#pragma once
// Scripted user actions on the program's widgets and commands, found by objectName.

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace sim {

// Finds NAME among the top-level windows ("WINDOW.NAME" picks the window first): the window
// itself, a child widget or a command (QAction). Returns nullptr when there is none.
QObject* findTarget(const QString& name);

// Clicks a button, triggers a command, or shows a window. False when NAME names nothing
// that can be clicked.
bool perform(QObject* target);

// Sets a widget's text, value, index or check state from VALUE.
bool assign(QObject* target, const QString& value);

// One scripted action of a program's --do/--set: click NAME, or set NAME to VALUE.
struct Step {
    bool set = false;
    QString name;
    QString value;
    QString event() const { return set ? QStringLiteral("set") : QStringLiteral("do"); }
};

// The step of "--set NAME=VALUE"; nullopt when the text has no "NAME=".
std::optional<Step> setStep(const QString& text);

// Carries the step out; the fields of its trace event: name, value and error ("unknown" when
// NAME names nothing that takes the action, else empty).
QJsonObject runStep(const Step& step);

// Carries out `steps` in order, handing each one's event to `record`; `afterEach` runs after
// every step (a program waits there for the work the step started). 1 when a step failed.
int runSteps(const std::vector<Step>& steps,
             const std::function<void(const QString& ev, const QJsonObject& fields)>& record,
             const std::function<void()>& afterEach = {});

// Shows a program's one window at its own size, fixed, centred on its screen.
void showFixedCentred(QWidget& window);

}  // namespace sim
