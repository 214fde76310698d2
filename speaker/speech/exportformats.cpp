/*
 * Turns an index of the 36-entry export list into a WAV format by arithmetic alone. Each rate owns
 * four neighbouring indexes, ordered 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo. The
 * captions are listed in that same order.
 */
#include "speaker/speech/exportformats.h"

#include <array>

namespace speech {

namespace {
// Nine rates times four layouts gives the 36 of kExportFormatCount; a rate added here needs its
// four captions added in step.
constexpr std::array<int, 9> kRates = {8000,  11025, 12000, 16000, 22050,
                                       24000, 32000, 44100, 48000};
}

QStringList exportFormatCaptions() {
    // The captions keep the list's own spacing.
    return {QStringLiteral("8kHz 8Bit Mono"),    QStringLiteral("8kHz 8Bit Stereo"),
            QStringLiteral("8kHz 16Bit Mono"),   QStringLiteral("8kHz 16Bit Stereo"),
            QStringLiteral("11kHz 8Bit Mono"),   QStringLiteral("11kHz 8Bit   Stereo"),
            QStringLiteral("11kHz 16Bit Mono"),  QStringLiteral("11kHz 16Bit Stereo"),
            QStringLiteral("12kHz 8Bit   Mono"), QStringLiteral("12kHz 8Bit   Stereo"),
            QStringLiteral("12kHz 16Bit Mono"),  QStringLiteral("12kHz 16Bit Stereo"),
            QStringLiteral("16kHz 8Bit   Mono"), QStringLiteral("16kHz 8Bit   Stereo"),
            QStringLiteral("16kHz 16Bit Mono"),  QStringLiteral("16kHz 16Bit Stereo"),
            QStringLiteral("22kHz 8Bit   Mono"), QStringLiteral("22kHz 8Bit   Stereo"),
            QStringLiteral("22kHz 16Bit Mono"),  QStringLiteral("22kHz 16Bit Stereo"),
            QStringLiteral("24kHz 8Bit   Mono"), QStringLiteral("24kHz 8Bit   Stereo"),
            QStringLiteral("24kHz 16Bit Mono"),  QStringLiteral("24kHz 16Bit Stereo"),
            QStringLiteral("32kHz 8Bit   Mono"), QStringLiteral("32kHz 8Bit   Stereo"),
            QStringLiteral("32kHz 16Bit Mono"),  QStringLiteral("32kHz 16Bit Stereo"),
            QStringLiteral("44kHz 8Bit   Mono"), QStringLiteral("44kHz 8Bit   Stereo"),
            QStringLiteral("44kHz 16Bit Mono"),  QStringLiteral("44kHz 16Bit Stereo"),
            QStringLiteral("48kHz 8Bit   Mono"), QStringLiteral("48kHz 8Bit   Stereo"),
            QStringLiteral("48kHz 16Bit  Mono"), QStringLiteral("48kHz 16Bit  Stereo")};
}

platform::WavFormat exportFormat(int index) {
    // A bad index, such as -1 or 36, falls back to the default format rather than reading past the
    // table.
    if (index < 0 || index >= kExportFormatCount) index = kDefaultExportFormat;
    platform::WavFormat f;
    // Index 25: 25 / 4 = 6 picks 32000 Hz, 25 % 4 = 1 gives 8 bits, and the odd index gives two
    // channels, matching the caption "32kHz 8Bit   Stereo".
    f.rate = kRates[size_t(index / 4)];
    f.bits = (index % 4) < 2 ? 8 : 16;
    f.channels = (index % 2) == 0 ? 1 : 2;
    return f;
}

QString formatText(const platform::WavFormat& format) {
    // Any channel count other than 2 is named mono.
    return QStringLiteral("%1 Hz %2 bit %3")
        .arg(format.rate)
        .arg(format.bits)
        .arg(format.channels == 2 ? QStringLiteral("stereo") : QStringLiteral("mono"));
}

}  // namespace speech
