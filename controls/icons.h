#pragma once
// Icons of the command buttons: the desktop theme's icon when it has one, otherwise our own
// drawing, so a bare installation shows the same pictures.

#include <QIcon>

namespace controls {

enum class Glyph {
    New,
    Open,
    Save,
    ExportSound,
    ExportMusic,
    ReadFromStart,
    Read,
    Stop,
    RepeatAll,
    RepeatRange,
    Top,
    Bottom,
    Settings,
    DateTime,
    Schedule,
    Panel,
    Playlist,
    Add,
    Edit,
    Delete,
    Close,
};

// The freedesktop icon name the theme is asked for.
QString themeName(Glyph glyph);
// Our own drawing, whatever the theme has.
QIcon drawnIcon(Glyph glyph);
// The theme's icon of that name, or our drawing.
QIcon themedIcon(Glyph glyph);

}  // namespace controls
