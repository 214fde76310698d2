#pragma once
// One file of the converter: the names, the check that the input is what its extension says,
// and the encoder run. A file that fails leaves no output behind.

#include <QString>

namespace audioconv {

enum class Direction { WavToMp3, Mp3ToWav };

struct FileResult {
    QString input;   // full path
    QString output;  // full path
    bool ok = false;
    QString message;  // the reason when it failed
};

// The output beside `input`: its name with the extension replaced by ".MP3" or ".wav".
QString outputFor(const QString& input, Direction direction);

// Checks and converts one file; runs the encoder with the file's folder as its working folder.
// Call from a worker thread.
FileResult convertFile(const QString& input, Direction direction);

// The log line: "a.wav ---- a.MP3 文件转换成功!", or the failure with the encoder's message.
QString logLine(const FileResult& result);

}  // namespace audioconv
