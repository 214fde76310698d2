#pragma once
// The 36 sound formats a speech export can be written in (`Yinping` is an index into them):
// rates 8 to 48 kHz, each as 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo.

#include "platform/speech/wavfileoutput.h"

#include <QString>
#include <QStringList>

namespace speech {

inline constexpr int kExportFormatCount = 36;
inline constexpr int kDefaultExportFormat = 24;  // "32kHz 8Bit   Mono"

// The captions in list order, as the settings page shows them.
QStringList exportFormatCaptions();
// The format of index `index`; the default one for an index outside the list.
platform::WavFormat exportFormat(int index);
// A short name of a format for messages and the trace, e.g. "32000 Hz 8 bit mono".
QString formatText(const platform::WavFormat& format);

}  // namespace speech
