#pragma once
// The two pictures of the blinking microphone shown while recording, drawn by the program.

#include <QPixmap>

namespace recorder {

// "MIC1" (the microphone) when `second` is false, "MIC2" (the microphone sounding, in red).
QPixmap micPicture(bool second);

}  // namespace recorder
