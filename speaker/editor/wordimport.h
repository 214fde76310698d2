#pragma once
// Turning a Word document into plain text through a converter program: LibreOffice's headless
// conversion when it is installed, otherwise antiword for .doc and docx2txt for .docx. Each
// runs with an argument list, in a private temporary folder removed afterwards, with a time
// limit, on a thread of its own.

#include "platform/system/process.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace editor {

inline constexpr int kConverterTimeoutMs = 60000;

// Where the converter leaves the text.
struct Conversion {
    platform::ProcessSpec spec;
    QString outputFile;  // empty: the converter writes the text to its standard output
};

// The conversion of `document` inside `workDir`, or nothing when no installed converter
// handles it. `installed` tells whether a program is on the PATH.
std::optional<Conversion> converterFor(const QString& document, const QString& workDir,
                                       const std::function<bool(const QString&)>& installed);

// `importword`: converts `document` and calls `done` on `context`'s thread with the text, or
// with nothing when no converter is installed or the conversion failed.
void importword(const QString& document, QObject* context,
                std::function<void(std::optional<QString>)> done);

}  // namespace editor
