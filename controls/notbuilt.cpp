/*
 * Disables a widget or menu command and appends the kNotBuilt note to its tooltip. For a widget,
 * an EnableWatch child keeps the original tooltip and puts it back on the first enable, then
 * deletes itself. For an action, a connection to enabledChanged empties the tooltip once it is
 * enabled.
 */
#include "controls/notbuilt.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QWidget>

#include <utility>

namespace controls {

namespace {

const char* const kNotBuilt = "尚未提供";

QString markedTip(const QString& tip) {
    const QString note = QString::fromUtf8(kNotBuilt);
    // Example: tip "Save" becomes "Save（note）"; an empty tip becomes the note alone.
    return tip.isEmpty() ? note : tip + QStringLiteral("（") + note + QStringLiteral("）");
}

// Restores the tooltip of its widget the first time the widget is enabled, then goes.
class EnableWatch : public QObject {
public:
    // Parented to the widget, so it is deleted with the widget if that is never enabled.
    EnableWatch(QWidget* widget, QString tip)
        : QObject(widget), widget_(widget), tip_(std::move(tip)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::EnabledChange && widget_->isEnabled()) {
            widget_->setToolTip(tip_);
            widget_->removeEventFilter(this);
            deleteLater();
        }
        // Never consumes the event, so the widget still handles its own enable change.
        return false;
    }

private:
    QWidget* widget_;
    QString tip_;
};

}  // namespace

void markNotBuilt(QWidget* widget) {
    const QString tip = widget->toolTip();
    widget->setEnabled(false);
    widget->setToolTip(markedTip(tip));
    new EnableWatch(widget, tip);
}

void markNotBuilt(QAction* action) {
    action->setEnabled(false);
    action->setToolTip(markedTip(QString()));
    // Menus hide action tooltips by default, so each menu already showing the action is told to
    // show them.
    for (QObject* o : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o)) menu->setToolTipsVisible(true);
    // An empty tooltip makes the action show its text again.
    QObject::connect(action, &QAction::enabledChanged, action, [action](bool enabled) {
        if (enabled) action->setToolTip(QString());
    });
}

}  // namespace controls
