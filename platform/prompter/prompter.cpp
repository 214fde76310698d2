/*
 * Routes every message box and file dialog through one path: a public helper builds a MessageBox
 * or FileRequest, calls a virtual hook, then records the outcome in the trace. WidgetPrompter
 * implements the hooks with Qt boxes and file dialogs; ScriptedPrompter answers from queues and
 * per-dialog scripts and keeps every box it was given. filterIndexFor lets a scripted save answer
 * pick its filter entry from the answered path's extension.
 */
#include "platform/prompter/prompter.h"

#include "platform/trace/trace.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace platform {

// Lower-case names for the trace's "kind" field; a value outside the enum gives an empty string.
QString messageKindName(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning:
            return QStringLiteral("warning");
        case MessageKind::Question:
            return QStringLiteral("question");
        case MessageKind::Information:
            return QStringLiteral("info");
        case MessageKind::Error:
            return QStringLiteral("error");
    }
    return {};
}

namespace {
// Only Yes, No, Ok and Cancel are named; NoButton and every other button record as "none", so the
// trace cannot tell them apart.
QString buttonName(QMessageBox::StandardButton b) {
    switch (b) {
        case QMessageBox::Yes:
            return QStringLiteral("yes");
        case QMessageBox::No:
            return QStringLiteral("no");
        case QMessageBox::Ok:
            return QStringLiteral("ok");
        case QMessageBox::Cancel:
            return QStringLiteral("cancel");
        default:
            return QStringLiteral("none");
    }
}
}  // namespace

// Nothing is recorded without a trace. "modal" is written only when false and "default" only when
// a default button was set, so a plain modal box records four fields.
void Prompter::record(const MessageBox& box, const QString& answer, bool modal) {
    if (!trace_) return;
    QJsonObject fields{{QStringLiteral("kind"), messageKindName(box.kind)},
                       {QStringLiteral("caption"), box.caption},
                       {QStringLiteral("text"), box.text},
                       {QStringLiteral("answer"), answer}};
    if (!modal) fields.insert(QStringLiteral("modal"), false);
    if (box.defaultButton != QMessageBox::NoButton)
        fields.insert(QStringLiteral("default"), buttonName(box.defaultButton));
    trace_->record(QStringLiteral("message"), fields);
}

QMessageBox::StandardButton Prompter::message(const MessageBox& box) {
    const auto result = answer(box);
    record(box, buttonName(result), true);
    return result;
}

QMessageBox::StandardButton Prompter::askWithin(const MessageBox& box, int seconds,
                                                QMessageBox::StandardButton unanswered) {
    const auto result = answerWithin(box, seconds);
    // A nullopt from the hook is recorded as "timeout" and returned as `unanswered`, so the caller
    // always gets a button.
    record(box, result ? buttonName(*result) : QStringLiteral("timeout"), true);
    return result.value_or(unanswered);
}

void Prompter::notify(const MessageBox& box) {
    showModeless(box);
    if (noticeSink_) noticeSink_(box.text);
    record(box, buttonName(QMessageBox::NoButton), false);
}

void Prompter::notifywarning(const QString& text) {
    notify({MessageKind::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok});
}

void Prompter::showwarning(const QString& text) {
    message({MessageKind::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok});
}

bool Prompter::askyesno(const QString& text) {
    // Any answer but Yes, such as Cancel, gives false.
    return message({MessageKind::Question, QStringLiteral("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
}

void Prompter::showinfo(const QString& text) {
    message({MessageKind::Information, QStringLiteral("Information"), text, QMessageBox::Ok});
}

int Prompter::exec(QDialog& dialog) {
    return execDialog(dialog);
}

int filterIndexFor(const QString& filter, const QString& path) {
    // The first entry with a matching pattern wins. Example: filter "Text (*.txt);;Images (*.png
    // *.JPG)" and path "/x/a.jpg" give pattern "*.jpg", no match in entry 0 and a case-insensitive
    // match with "*.JPG" in entry 1, so 1. A path without an extension, or one no entry names,
    // gives 0, as does a match in entry 0.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty()) return 0;
    const QStringList filters = filter.split(QStringLiteral(";;"));
    const QString pattern = QStringLiteral("*.") + suffix;
    for (int i = 0; i < filters.size(); ++i) {
        // Built once; a token runs from "*." to whitespace or ")", so a bare "*" as in "All (*)"
        // never matches.
        static const QRegularExpression patterns(QStringLiteral("\\*\\.[^\\s)]+"));
        auto it = patterns.globalMatch(filters[i]);
        while (it.hasNext())
            if (it.next().captured().compare(pattern, Qt::CaseInsensitive) == 0) return i;
    }
    return 0;
}

namespace {
// Both open kinds record as "open".
QString requestKindName(FileRequest::Kind kind) {
    switch (kind) {
        case FileRequest::Kind::Folder:
            return QStringLiteral("folder");
        case FileRequest::Kind::OpenFiles:
        case FileRequest::Kind::OpenFile:
            return QStringLiteral("open");
        case FileRequest::Kind::Save:
            return QStringLiteral("save");
    }
    return {};
}
}  // namespace

// Several paths are joined by newlines; an empty list, a cancel, records an empty path.
void Prompter::recordFile(const FileRequest& request, const QStringList& paths) {
    if (!trace_) return;
    QJsonObject fields{{QStringLiteral("kind"), requestKindName(request.kind)},
                       {QStringLiteral("caption"), request.caption},
                       {QStringLiteral("path"), paths.join(QLatin1Char('\n'))}};
    trace_->record(QStringLiteral("file"), fields);
}

QString Prompter::chooseFolder(const QString& caption, const QString& start) {
    const FileRequest request{FileRequest::Kind::Folder, caption, {}, start, {}};
    const QStringList r = pickFiles(request);
    recordFile(request, r);
    return r.isEmpty() ? QString() : r.constFirst();
}

QStringList Prompter::chooseFiles(const QString& caption, const QString& filter) {
    const FileRequest request{FileRequest::Kind::OpenFiles, caption, filter, {}, {}};
    const QStringList r = pickFiles(request);
    recordFile(request, r);
    return r;
}

QString Prompter::chooseFile(const QString& caption, const QString& filter, const QString& start) {
    const FileRequest request{FileRequest::Kind::OpenFile, caption, filter, start, {}};
    const QStringList r = pickFiles(request);
    recordFile(request, r);
    return r.isEmpty() ? QString() : r.constFirst();
}

QString Prompter::saveFile(const QString& caption, const QString& filter,
                           const QString& proposedName, const QString& defaultSuffix) {
    const FileRequest request{FileRequest::Kind::Save, caption, filter, proposedName,
                              defaultSuffix};
    const SaveChoice r = pickSave(request);
    recordFile(request, r.path.isEmpty() ? QStringList() : QStringList{r.path});
    return r.path;
}

SaveChoice Prompter::chooseSave(const QString& caption, const QString& filter,
                                const QString& proposedName) {
    FileRequest request{FileRequest::Kind::Save, caption, filter, proposedName, {}};
    request.dialogAsksOverwrite = false;
    SaveChoice r = pickSave(request);
    recordFile(request, r.path.isEmpty() ? QStringList() : QStringList{r.path});
    // A cancel gives a default SaveChoice, so filterIndex is 0 whatever the hook returned.
    if (r.path.isEmpty()) return {};
    return r;
}

namespace {
// The box as the real prompter shows it, modal or not.
void dress(QMessageBox& mb, const MessageBox& box) {
    // Each kind sets its own icon; the starting value only covers a value outside the enum.
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (box.kind) {
        case MessageKind::Warning:
            icon = QMessageBox::Warning;
            break;
        case MessageKind::Question:
            icon = QMessageBox::Question;
            break;
        case MessageKind::Information:
            icon = QMessageBox::Information;
            break;
        case MessageKind::Error:
            icon = QMessageBox::Critical;
            break;
    }
    // The standard buttons keep Qt's texts, which the program's Qt translations make Chinese.
    mb.setIcon(icon);
    mb.setWindowTitle(box.caption);
    mb.setText(box.text);
    mb.setStandardButtons(box.buttons);
    if (box.defaultButton != QMessageBox::NoButton) mb.setDefaultButton(box.defaultButton);
}
}  // namespace

void WidgetPrompter::showModeless(const MessageBox& box) {
    // Made without a parent and freed by WA_DeleteOnClose when closed; show returns at once, so
    // the caller never waits.
    auto* mb = new QMessageBox;
    dress(*mb, box);
    mb->setAttribute(Qt::WA_DeleteOnClose);
    mb->setWindowModality(Qt::NonModal);
    mb->show();
}

QMessageBox::StandardButton WidgetPrompter::answer(const MessageBox& box) {
    QMessageBox mb;
    dress(mb, box);
    const int r = mb.exec();
    // Closing a Yes/No box counts as No.
    if (r != QMessageBox::Yes && (box.buttons & QMessageBox::No)) return QMessageBox::No;
    return static_cast<QMessageBox::StandardButton>(r);
}

std::optional<QMessageBox::StandardButton> WidgetPrompter::answerWithin(const MessageBox& box,
                                                                        int seconds) {
    QMessageBox mb;
    dress(mb, box);
    // The time left is shown in the caption, so whoever comes to the screen knows what will
    // happen and when.
    int left = seconds;
    // Counts down once a second in the title "caption (n)". Example: seconds 3 shows (3), then (2)
    // after one second, (1) after two, and at three left reaches 0, so timedOut is set and the box
    // closes with NoButton. A `seconds` of 1 or less times out at the first tick.
    bool timedOut = false;
    const auto showLeft = [&] {
        mb.setWindowTitle(QStringLiteral("%1 (%2)").arg(box.caption).arg(left));
    };
    showLeft();
    QTimer countdown;
    QObject::connect(&countdown, &QTimer::timeout, &mb, [&] {
        if (--left > 0) return showLeft();
        timedOut = true;
        mb.done(QMessageBox::NoButton);
    });
    countdown.start(1000);
    const int r = mb.exec();
    // Checked before the Yes/No rule, which would otherwise turn the NoButton of a timeout into
    // No.
    if (timedOut) return std::nullopt;
    if (r != QMessageBox::Yes && (box.buttons & QMessageBox::No)) return QMessageBox::No;
    return static_cast<QMessageBox::StandardButton>(r);
}

int WidgetPrompter::execDialog(QDialog& dialog) {
    return dialog.exec();
}

QStringList WidgetPrompter::pickFiles(const FileRequest& request) {
    switch (request.kind) {
        case FileRequest::Kind::Folder: {
            // Qt's own dialog has a "new folder" button, so a missing folder can be made here.
            const QString folder = QFileDialog::getExistingDirectory(
                nullptr, request.caption, request.start,
                QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
            return folder.isEmpty() ? QStringList() : QStringList{folder};
        }
        case FileRequest::Kind::OpenFiles:
            return QFileDialog::getOpenFileNames(nullptr, request.caption, request.start,
                                                 request.filter);
        case FileRequest::Kind::OpenFile: {
            const QString file = QFileDialog::getOpenFileName(nullptr, request.caption,
                                                              request.start, request.filter);
            return file.isEmpty() ? QStringList() : QStringList{file};
        }
        case FileRequest::Kind::Save:
            break;
    }
    // Only a save request reaches this point, and only its path is returned.
    const SaveChoice choice = pickSave(request);
    return choice.path.isEmpty() ? QStringList() : QStringList{choice.path};
}

SaveChoice WidgetPrompter::pickSave(const FileRequest& request) {
    // The directory is left empty; `start` is the proposed name given to selectFile.
    QFileDialog dialog(nullptr, request.caption, QString(), request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.dialogAsksOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(request.start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // The index is the selected name filter's position in the ";;"-split list, and -1 when it is
    // not among them is clamped to 0.
    const QStringList filters = request.filter.split(QStringLiteral(";;"));
    return {dialog.selectedFiles().constFirst(),
            std::max(0, int(filters.indexOf(dialog.selectedNameFilter())))};
}

QStringList ScriptedPrompter::next() {
    // Each pick takes the front entry; an empty queue gives an empty list, read as cancelled.
    if (paths_.empty()) return {};
    QStringList f = paths_.front();
    paths_.pop_front();
    return f;
}

// The request is ignored: the next entry is taken whatever its kind, so answers must be queued in
// the order the dialogs come.
QStringList ScriptedPrompter::pickFiles(const FileRequest&) {
    return next();
}

SaveChoice ScriptedPrompter::pickSave(const FileRequest& request) {
    // Kept before the queue is read, so the proposed name is stored even when the pick is
    // cancelled.
    proposedSaveName_ = request.start;
    const QStringList f = next();
    if (f.isEmpty()) return {};
    return {f.constFirst(), filterIndexFor(request.filter, f.constFirst())};
}

void ScriptedPrompter::setDialogScript(const QString& objectName, DialogScript script) {
    // A later script for the same name replaces the earlier one.
    scripts_[objectName] = std::move(script);
}

QMessageBox::StandardButton ScriptedPrompter::answer(const MessageBox& box) {
    shown_.push_back(box);
    // A question is Yes/No, or OK/Cancel; a box with OK alone is only acknowledged.
    const bool okCancel = (box.buttons & QMessageBox::Ok) && (box.buttons & QMessageBox::Cancel);
    // Not a question, so no queued answer is used: a box with Ok gets Ok, one without Ok or Yes
    // gets NoButton. A Yes/No or OK/Cancel box takes the front of queued_, else defaultYes_.
    if (!(box.buttons & QMessageBox::Yes) && !okCancel) {
        return (box.buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::NoButton;
    }
    bool yes = defaultYes_;
    if (!queued_.empty()) {
        yes = queued_.front();
        queued_.pop_front();
    }
    if (okCancel) return yes ? QMessageBox::Ok : QMessageBox::Cancel;
    return yes ? QMessageBox::Yes : QMessageBox::No;
}

std::optional<QMessageBox::StandardButton> ScriptedPrompter::answerWithin(const MessageBox& box,
                                                                          int) {
    // With an empty queue the default answer is not used and the box times out; otherwise answer()
    // stores the box itself, so it is kept once.
    if (queued_.empty()) {
        shown_.push_back(box);
        return std::nullopt;
    }
    return answer(box);
}

void ScriptedPrompter::showModeless(const MessageBox& box) {
    shown_.push_back(box);
    notices_.push_back(box);
}

int ScriptedPrompter::execDialog(QDialog& dialog) {
    // The script's return value becomes the dialog's result; without a script the dialog is
    // rejected without being shown.
    auto it = scripts_.find(dialog.objectName());
    if (it == scripts_.end()) return QDialog::Rejected;
    return it->second(dialog);
}

}  // namespace platform
