/*
 * Exports the editor text or its selection to a sound file. `start` checks the request, asks for a
 * file name, builds an `ExportRequest` and runs `runExport` on the global thread pool while a
 * progress dialog shows its share. One shared atomic flag links the dialog's cancel button and the
 * destructor to the running job, and while `cancel_` holds it `busy()` is true. The job posts its
 * progress and its result back to the application's thread, where `done` traces and reports the
 * outcome.
 */
#include "speaker/speech/speechexport.h"

#include "common/failuretext.h"
#include "common/gbktext.h"
#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "platform/speech/speechengine.h"
#include "platform/trace/trace.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/core/services.h"
#include "speaker/speech/exportformats.h"
#include "speaker/speech/traditional.h"
#include "speaker/speech/voices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QTextCursor>
#include <QTextEdit>
#include <QThreadPool>

namespace speech {

namespace {
const QString kFilters = QStringLiteral("MP3文件(*.mp3);;WAV文件(*.wav)");

// Full-width punctuation becomes a space and a comma, and ASCII ";:?!" becomes a comma; only then
// is the whole text converted to traditional characters.
QString cantoneseText(QString text, Traditional& traditional) {
    for (const QChar c : QStringLiteral("。；：？！，")) text.replace(c, QStringLiteral(" ,"));
    for (const QChar c : QStringLiteral(";:?!")) text.replace(c, QLatin1Char(','));
    return traditional.convert(text);
}
}  // namespace

SpeechExport::SpeechExport(core::Services& services, const Widgets& widgets,
                           std::shared_ptr<Traditional> traditional, QObject* parent)
    : QObject(parent), services_(services), w_(widgets), traditional_(std::move(traditional)) {}

SpeechExport::~SpeechExport() {
    // The job keeps its own copy of the flag, so it still sees this; its result is dropped because
    // its guarded pointer to this object is then null.
    if (cancel_) *cancel_ = true;
}

QString SpeechExport::basePath(const QString& chosen) {
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    // Both endings are four characters long, in any letter case: "song.MP3" gives "song", while
    // "song.txt" stays whole and later becomes "song.txt.wav".
    if (suffix == QLatin1String("wav") || suffix == QLatin1String("mp3"))
        return chosen.left(chosen.size() - 4);
    return chosen;
}

QString SpeechExport::estimateText(const QString& text) {
    // Example: 20000 GBK bytes give 20000 / 2 * 6 = 60000, and dividing by 1000 gives 60 seconds,
    // shown as "约1分钟"; 59 seconds or less gives "不到1分钟".
    const qint64 seconds = (qint64(common::gbkLength(text)) / 2 * 6) / 1000;
    // In whole minutes, rounded up: a person plans in minutes, and "0 分钟" reads as nothing.
    const QString time = seconds < 60 ? QStringLiteral("不到1分钟")
                                      : QStringLiteral("约%1分钟").arg((seconds + 59) / 60);
    return QStringLiteral("转换可能要花") + time + QStringLiteral("，转换时请耐心等待！");
}

void SpeechExport::exportText() {
    QString text = w_.memo->toPlainText();
    QString language;
    if (services_.speech) {
        const auto& voices = services_.speech->voices();
        const int index = w_.chooser->currentIndex();
        // Chooser entry i is engine voice i; an index outside the engine's list leaves the
        // language empty, so only the display name can then mark Cantonese.
        if (index >= 0 && std::size_t(index) < voices.size())
            language = voices[std::size_t(index)].language;
    }
    // Without a converter the text is exported unchanged and not marked Cantonese.
    const bool cantonese = traditional_ && isCantoneseVoice(w_.chooser->currentText(), language);
    if (cantonese) text = cantoneseText(text, *traditional_);
    start(text, cantonese);
}

void SpeechExport::exportSelection() {
    // `selectedText` separates paragraphs with U+2029, so they are turned into newlines; a
    // selection is never prepared for Cantonese.
    start(
        w_.memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

void SpeechExport::start(const QString& text, bool cantonese) {
    platform::Prompter& prompter = *services_.prompter;
    // A second export while one runs is ignored without a message.
    if (busy()) return;
    if (readingBusy && readingBusy()) {
        prompter.showwarning(QStringLiteral("正在朗读，请先停止朗读再导出声音文件!"));
        return;
    }
    if (text.trimmed().isEmpty()) {
        prompter.showwarning(QStringLiteral("没有可以导出的文字!"));
        return;
    }
    prompter.showinfo(estimateText(text));
    const platform::SaveChoice choice =
        prompter.chooseSave(QStringLiteral("导出声音文件"), kFilters, QString());
    if (choice.path.isEmpty()) return;

    const core::Preferences prefs = services_.preferences();
    ExportRequest request;
    request.text = text;
    request.cantonese = cantonese;
    // An empty chooser (index -1) falls back to voice 0; without a rate slider the rate is 0.
    request.voice = std::max(0, w_.chooser->currentIndex());
    request.rate = w_.rate ? w_.rate->value() : 0;
    request.format = exportFormat(prefs.readInt(core::pref::Yinping));
    const QString base = basePath(choice.path);
    request.wavPath = base + QStringLiteral(".wav");
    // The WAV path is always set; filter 0, the MP3 entry of `kFilters`, adds an MP3 path with the
    // same base.
    if (choice.filterIndex == 0) request.mp3Path = base + QStringLiteral(".mp3");

    auto* dialog =
        new QProgressDialog(QStringLiteral("正在导出声音文件…"), QString(), 0, 1000, w_.window);
    dialog->setObjectName(QStringLiteral("ExportProgress"));
    dialog->setWindowTitle(QStringLiteral("导出声音文件"));
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), dialog);
    cancelButton->setObjectName(QStringLiteral("ExportCancel"));
    dialog->setCancelButton(cancelButton);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With auto close and auto reset off, the dialog stays up at 1000 until `done` closes it,
    // which deletes it through `WA_DeleteOnClose`.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setValue(0);
    dialog->show();
    progress_ = dialog;

    auto cancel = std::make_shared<std::atomic<bool>>(false);
    cancel_ = cancel;
    connect(dialog, &QProgressDialog::canceled, this, [cancel] { *cancel = true; });
    // Virtual time stands still while the export runs, so a rehearsal stays deterministic.
    services_.clock->hold();
    QPointer<SpeechExport> self(this);
    QPointer<QProgressDialog> shown(dialog);
    // The job captures the request and the flag by value. Both callbacks are queued onto the
    // application object's thread and check their guarded pointers there, because the dialog or
    // this object may be gone by then.
    QThreadPool::globalInstance()->start([self, shown, cancel, request] {
        const ExportResult result = runExport(request, *cancel, [shown](double share) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [shown, share] {
                    // A share of 0.25 sets the bar to 250 of its 1000 steps.
                    if (shown) shown->setValue(int(share * 1000));
                },
                Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result, request] {
                if (self) self->done(result, request);
            },
            Qt::QueuedConnection);
    });
}

void SpeechExport::done(const ExportResult& result, const ExportRequest& request) {
    // From here on `busy()` is false, so a new export can start.
    cancel_.reset();
    services_.clock->release();
    if (progress_) progress_->close();
    using Failure = ExportResult::Failure;
    const bool mp3 = !request.mp3Path.isEmpty();
    if (services_.trace) {
        // A process that did not finish is recorded with status -1 instead of an exit status.
        if (result.encoderRan)
            services_.trace->record(
                QStringLiteral("encoder"),
                {{QStringLiteral("file"), request.mp3Path},
                 {QStringLiteral("status"),
                  result.encoder.outcome == platform::ProcessResult::Outcome::Finished
                      ? result.encoder.exitStatus
                      : -1},
                 {QStringLiteral("result"), result.encoder.describe()}});
        // For an MP3 export the MP3 file is traced; otherwise the WAV file is traced with the
        // format taken from preferences.
        QJsonObject fields{
            {QStringLiteral("file"), mp3 ? request.mp3Path : request.wavPath},
            {QStringLiteral("format"), mp3 ? QStringLiteral("mp3") : formatText(request.format)},
            {QStringLiteral("bytes"), result.bytes},
            {QStringLiteral("seconds"), result.seconds},
            {QStringLiteral("cantonese"), request.cantonese}};
        static const char* const kResults[] = {"ok", "engine", "disk", "encoder", "cancelled"};
        fields.insert(QStringLiteral("result"), QString::fromLatin1(kResults[int(result.failure)]));
        if (!result.detail.isEmpty()) fields.insert(QStringLiteral("detail"), result.detail);
        services_.trace->record(QStringLiteral("export"), fields);
    }
    platform::Prompter& prompter = *services_.prompter;
    switch (result.failure) {
        case Failure::None:
            prompter.showinfo(QStringLiteral("文本已成功转换为声音文件,并存放在") + result.file);
            break;
        case Failure::Cancelled:
            break;
        case Failure::Engine:
            prompter.showwarning(QStringLiteral("语音引擎不能转换这段文字，没有生成声音文件。") +
                                 common::failureText(result.detail));
            break;
        case Failure::Disk:
            prompter.showwarning(QStringLiteral("不能写入声音文件（") +
                                 common::failureText(result.detail) +
                                 QStringLiteral("），请检查目录是否可写、磁盘是否已满。"));
            break;
        // Only the MP3 step is reported as failed, and the message points to the WAV path.
        case Failure::Encoder:
            prompter.showwarning(QStringLiteral("MP3编码器 lame 出错（") + result.detail +
                                 QStringLiteral("），没有生成MP3文件；WAV文件在") +
                                 request.wavPath);
            break;
    }
    // Emitted for every outcome, cancelled ones included.
    emit finished(result.ok());
}

}  // namespace speech

#include "moc_speechexport.cpp"
