/*
 * Chooses a converter for a Word document and runs it off the caller's thread. converterFor
 * prefers soffice or libreoffice for any suffix, and these write a .txt file into the work folder;
 * otherwise it picks antiword for .doc or docx2txt for .docx, which both write to standard output.
 * importword runs that choice inside a fresh temporary folder, decodes whichever output was
 * produced, and hands the text back through a shared slot that the completion callback reads.
 */
#include "speaker/editor/wordimport.h"

#include "common/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace editor {

std::optional<Conversion> converterFor(const QString& document, const QString& workDir,
                                       const std::function<bool(const QString&)>& installed) {
    const QFileInfo info(document);
    const QString path = info.absoluteFilePath();
    const QString suffix = info.suffix().toLower();
    // The first office program found wins. Its output name is the document's base name plus .txt,
    // so 'a.b.docx' gives 'a.b.txt'.
    for (const QString& office : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        if (!installed(office)) continue;
        // A profile of its own, so that a running LibreOffice does not take the job over.
        const QString profile =
            QUrl::fromLocalFile(workDir + QStringLiteral("/profile")).toString();
        return Conversion{
            {office,
             {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
              QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
              QStringLiteral("--outdir"), workDir, path},
             workDir,
             kConverterTimeoutMs},
            workDir + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".txt")};
    }
    // The suffix was lowered, so a '.DOC' file also goes to antiword.
    if (suffix == QLatin1String("doc") && installed(QStringLiteral("antiword")))
        return Conversion{{QStringLiteral("antiword"),
                           {QStringLiteral("-m"), QStringLiteral("UTF-8.txt"), QStringLiteral("-w"),
                            QStringLiteral("0"), path},
                           workDir,
                           kConverterTimeoutMs},
                          {}};
    if (suffix == QLatin1String("docx") && installed(QStringLiteral("docx2txt")))
        return Conversion{
            {QStringLiteral("docx2txt"), {path, QStringLiteral("-")}, workDir, kConverterTimeoutMs},
            {}};
    return std::nullopt;
}

void importword(const QString& document, QObject* context,
                std::function<void(std::optional<QString>)> done) {
    // Shared by the two lambdas: the background one fills it and the completion one reads it.
    auto text = std::make_shared<std::optional<QString>>();
    platform::runInBackground(
        context,
        [document, text] {
            // The temporary folder and everything the converter left in it are removed when this
            // lambda returns.
            QTemporaryDir work;
            platform::ProcessResult result;
            if (!work.isValid()) return result;
            const auto conversion = converterFor(document, work.path(), [](const QString& p) {
                return !QStandardPaths::findExecutable(p).isEmpty();
            });
            if (!conversion) return result;
            result = platform::runProcess(conversion->spec);
            if (!result.ok()) return result;
            QByteArray bytes = result.output;
            if (!conversion->outputFile.isEmpty()) {
                QFile out(conversion->outputFile);
                if (!out.open(QIODevice::ReadOnly)) {
                    // An unreadable output file is marked NotStarted instead of passing on the
                    // process's own outcome.
                    result.outcome = platform::ProcessResult::Outcome::NotStarted;
                    return result;
                }
                bytes = out.readAll();
            }
            *text = common::decodeText(bytes).text;
            return result;
        },
        [text, done = std::move(done)](const platform::ProcessResult& result) {
            // Text is passed on only for a successful result; otherwise done receives nullopt.
            done(result.ok() ? *text : std::nullopt);
        });
}

}  // namespace editor
