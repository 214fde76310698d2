#include "sim/shot.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace sim {

QSize shoot(QObject* target, const QString& file, QString* error) {
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget) {
        *error = QStringLiteral("not a widget");
        return {};
    }
    // A window that is not shown (a dialog that its command opened and the rehearsal closed
    // again keeps what the command put in it) is shown for the picture, then hidden again.
    const bool showForPicture = widget->isWindow() && !widget->isVisible();
    if (showForPicture) widget->show();
    // Layouts and queued updates settle before the drawing, as on a screen.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    const QImage picture = widget->grab().toImage();
    if (showForPicture) widget->hide();
    if (picture.isNull()) {
        *error = QStringLiteral("empty");
        return {};
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!picture.save(file, "PNG")) {
        *error = QStringLiteral("cannot write");
        return {};
    }
    return picture.size();
}

}  // namespace sim
