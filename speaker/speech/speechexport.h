#pragma once
// Exporting the editor text, or its selection, to a WAV or MP3 file: the time estimate, the
// save dialog, the export on a thread of its own with a progress dialog that can cancel it,
// and the message that tells how it ended.

#include "speaker/speech/exportjob.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QComboBox;
class QProgressDialog;
class QSlider;
class QTextEdit;

namespace core {
struct Services;
}

namespace speech {

class Traditional;

class SpeechExport : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QTextEdit* memo = nullptr;     // Memo1
        QComboBox* chooser = nullptr;  // flatComboBox1: the voice
        QSlider* rate = nullptr;       // TrackBar2
        QWidget* window = nullptr;     // parent of the progress dialog
    };

    SpeechExport(core::Services& services, const Widgets& widgets,
                 std::shared_ptr<Traditional> traditional, QObject* parent = nullptr);
    ~SpeechExport() override;

    // True while a reading runs: an export is refused then.
    std::function<bool()> readingBusy;

    void exportText();       // SB_outwav, WAV1: the whole text
    void exportSelection();  // N14: the selection, unchanged
    bool busy() const { return cancel_ != nullptr; }

    // The names a chosen name F stands for: F without a ".wav"/".mp3" it already ends in, then
    // ".wav" and (for MP3) ".mp3".
    static QString basePath(const QString& chosen);

    // "转换可能要花…" for a text.
    static QString estimateText(const QString& text);

signals:
    void finished(bool ok);

private:
    void start(const QString& text, bool cantonese = false);
    void done(const ExportResult& result, const ExportRequest& request);

    core::Services& services_;
    Widgets w_;
    std::shared_ptr<Traditional> traditional_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    QPointer<QProgressDialog> progress_;
};

}  // namespace speech
