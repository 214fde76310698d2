/*
 * Opens a file or URL with the desktop's registered program, off the caller's thread. The MIME
 * type is found first: from the file for local paths, an x-scheme-handler type for others. The
 * background step checks that xdg-open exists, asks xdg-mime for a default program, and only then
 * runs xdg-open. done then gets whether it opened and, if not, a reason.
 */
#include "platform/system/desktopopen.h"

#include "platform/system/process.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace platform {

void openWithDesktop(const QUrl& url, QObject* context,
                     std::function<void(bool opened, const QString& why)> done) {
    const bool local = url.isLocalFile();
    // Local files are passed to xdg-open as absolute paths; other URLs as their full text.
    const QString file = local ? QFileInfo(url.toLocalFile()).absoluteFilePath() : url.toString();
    const QString type = local ? QMimeDatabase().mimeTypeForFile(file).name()
                               : QStringLiteral("x-scheme-handler/") + url.scheme();
    runInBackground(
        context,
        [file, type]() -> ProcessResult {
            ProcessResult none;
            if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
                none.errors = "没有打开文件的程序（xdg-open）";
                return none;
            }
            // xdg-open falls back to programs that cannot show the type (a text editor in a
            // terminal for a page): without a registered program it is not tried.
            const ProcessResult query =
                runProcess({QStringLiteral("xdg-mime"),
                            {QStringLiteral("query"), QStringLiteral("default"), type},
                            {},
                            5000});
            // A failed query or an empty answer means no program is registered for the type.
            if (!query.ok() || query.output.trimmed().isEmpty()) {
                none.errors = "没有登记打开" + type.toUtf8() + "的程序";
                return none;
            }
            ProcessResult opened =
                runProcess({QStringLiteral("xdg-open"), {file}, {}, kOpenerGraceMs});
            // xdg-open can keep running as long as the opened program does, so reaching
            // kOpenerGraceMs counts as success.
            if (opened.outcome == ProcessResult::Outcome::TimedOut) {
                opened.outcome = ProcessResult::Outcome::Finished;  // still showing it
                opened.exitStatus = 0;
            }
            return opened;
        },
        [done = std::move(done)](const ProcessResult& r) {
            if (r.ok()) {
                done(true, QString());
                return;
            }
            // Not started: the reason found above; otherwise the opener's own last word.
            const QString detail =
                QString::fromUtf8(r.errors).trimmed().section(QLatin1Char('\n'), -1);
            // Uses the reason alone only when nothing was started; otherwise the outcome or exit
            // code comes first, with that last line appended.
            if (r.outcome == ProcessResult::Outcome::NotStarted && !detail.isEmpty())
                done(false, detail);
            else
                done(false, QStringLiteral("打开程序失败（%1）")
                                    .arg(r.outcome == ProcessResult::Outcome::Finished
                                             ? QStringLiteral("退出码 %1").arg(r.exitStatus)
                                             : r.describe()) +
                                (detail.isEmpty() ? QString() : QStringLiteral("：") + detail));
        });
}

}  // namespace platform
