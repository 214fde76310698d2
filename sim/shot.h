#pragma once
// Pictures of the program's windows for its help: a window or widget found by objectName,
// drawn as it stands into a PNG file.

#include <QSize>
#include <QString>

class QObject;

namespace sim {

// Draws `target` (a widget; a window that is not shown is shown for the picture) into the
// PNG `file`. Returns the picture's size, or an empty size with `error`
// filled when the target is not a widget or the file cannot be written.
QSize shoot(QObject* target, const QString& file, QString* error);

}  // namespace sim
