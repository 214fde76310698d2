#pragma once
// Every message box and modal dialog of the program goes through the prompter. The real one
// shows them; the scripted one answers them (tests, the rehearsal program) and both record a
// "message" trace event.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QDialog;

namespace platform {

class Trace;

enum class MessageKind { Warning, Question, Information, Error };

struct MessageBox {
    MessageKind kind;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    // The button Enter presses; NoButton leaves the toolkit's choice.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

struct FileRequest {
    enum class Kind { Folder, OpenFiles, OpenFile, Save };
    Kind kind;
    QString caption;
    QString filter;  // Qt name filters separated by ";;"
    QString start;   // folder to start in, or the proposed name of a save dialog
    QString defaultSuffix;
    bool dialogAsksOverwrite = true;
};

struct SaveChoice {
    QString path;         // empty when cancelled
    int filterIndex = 0;  // which of the ";;"-separated filters was chosen
};

// The filter entry whose patterns name `path`'s extension (letter case ignored), else 0.
int filterIndexFor(const QString& filter, const QString& path);

class Prompter {
public:
    virtual ~Prompter() = default;

    void setTrace(Trace* trace) { trace_ = trace; }

    // The shared message helpers.
    void showwarning(const QString& text);  // warning icon, "Warning", OK
    bool askyesno(const QString& text);     // question icon, "Confirm", Yes/No; true only for Yes
    void showinfo(const QString& text);     // information icon, "Information", OK
    // A box with its own caption (for example the application's error box).
    QMessageBox::StandardButton message(const MessageBox& box);
    // A question that must not wait for ever (an unattended start): after `seconds` without
    // an answer, `unanswered` counts as the answer, recorded as "timeout".
    QMessageBox::StandardButton askWithin(const MessageBox& box, int seconds,
                                          QMessageBox::StandardButton unanswered);
    // A message raised by a timer, a rebuild or the start-up: shown without waiting for
    // anyone (the box stays until it is closed) and handed to the notice sink. The trace
    // records it as a message answered "none", with modal false.
    void notify(const MessageBox& box);
    void notifywarning(const QString& text);  // as showwarning, without waiting
    // Where notices also go (the main window's status bar); may be unset.
    void setNoticeSink(std::function<void(const QString&)> sink) { noticeSink_ = std::move(sink); }

    // Shows `dialog` modally and returns its result (QDialog::Accepted / Rejected).
    int exec(QDialog& dialog);

    // The file dialogs. Each records a "file" event (caption, path; empty when cancelled).
    // Filters are Qt name filters separated by ";;".

    // Folder chooser that may create a folder; empty when cancelled.
    QString chooseFolder(const QString& caption, const QString& start);
    // Chooser of existing files (several at once); empty when cancelled.
    QStringList chooseFiles(const QString& caption, const QString& filter);
    // Chooser of one existing file, starting in folder `start`; empty when cancelled.
    QString chooseFile(const QString& caption, const QString& filter, const QString& start);
    // Chooser of a file to write, proposing `proposedName`; `defaultSuffix` is appended to a
    // name typed without one; the dialog itself asks before an existing file is chosen.
    // Empty when cancelled.
    QString saveFile(const QString& caption, const QString& filter, const QString& proposedName,
                     const QString& defaultSuffix);
    // Chooser of a file to write that also tells which filter was chosen. Nothing is appended
    // and nothing asked: the caller decides the name and asks before replacing a file.
    SaveChoice chooseSave(const QString& caption, const QString& filter,
                          const QString& proposedName);

protected:
    virtual QMessageBox::StandardButton answer(const MessageBox& box) = 0;
    // nullopt when nobody answered within `seconds`.
    virtual std::optional<QMessageBox::StandardButton> answerWithin(const MessageBox& box,
                                                                    int seconds) = 0;
    virtual void showModeless(const MessageBox& box) = 0;
    virtual int execDialog(QDialog& dialog) = 0;
    virtual QStringList pickFiles(const FileRequest& request) = 0;
    virtual SaveChoice pickSave(const FileRequest& request) = 0;

private:
    void recordFile(const FileRequest& request, const QStringList& paths);
    void record(const MessageBox& box, const QString& answer, bool modal);

    Trace* trace_ = nullptr;
    std::function<void(const QString&)> noticeSink_;
};

// Shows real boxes and dialogs.
class WidgetPrompter : public Prompter {
protected:
    QMessageBox::StandardButton answer(const MessageBox& box) override;
    std::optional<QMessageBox::StandardButton> answerWithin(const MessageBox& box,
                                                            int seconds) override;
    void showModeless(const MessageBox& box) override;
    int execDialog(QDialog& dialog) override;
    QStringList pickFiles(const FileRequest& request) override;
    SaveChoice pickSave(const FileRequest& request) override;
};

// Answers without showing anything. Questions take the next queued answer, else the default;
// a question with a time limit and no queued answer is left unanswered (it times out).
// A dialog is handled by the script registered for its objectName; without one it is rejected.
class ScriptedPrompter : public Prompter {
public:
    using DialogScript = std::function<int(QDialog&)>;

    void setDefaultYes(bool yes) { defaultYes_ = yes; }
    void queueAnswer(bool yes) { queued_.push_back(yes); }
    void setDialogScript(const QString& objectName, DialogScript script);
    // Answers of the file dialogs (open, save, folder alike), one queue in order; an empty
    // queue answers "cancelled". A save dialog's filter follows the path's extension.
    void queueFile(const QString& path) { paths_.push_back({path}); }
    void queueFolder(const QString& folder) { paths_.push_back({folder}); }
    void queueFiles(const QStringList& files) { paths_.push_back(files); }
    void queueSaveFile(const QString& file) { paths_.push_back({file}); }
    // The name the save chooser proposed last time.
    const QString& proposedSaveName() const { return proposedSaveName_; }

    // Every box, modal or not, in order; the notices (not waited for) also on their own.
    const std::vector<MessageBox>& shown() const { return shown_; }
    const std::vector<MessageBox>& notices() const { return notices_; }
    void clearShown() {
        shown_.clear();
        notices_.clear();
    }

protected:
    QMessageBox::StandardButton answer(const MessageBox& box) override;
    std::optional<QMessageBox::StandardButton> answerWithin(const MessageBox& box,
                                                            int seconds) override;
    void showModeless(const MessageBox& box) override;
    int execDialog(QDialog& dialog) override;
    QStringList pickFiles(const FileRequest& request) override;
    SaveChoice pickSave(const FileRequest& request) override;

private:
    QStringList next();

    bool defaultYes_ = true;
    std::deque<bool> queued_;
    std::map<QString, DialogScript> scripts_;
    std::deque<QStringList> paths_;
    QString proposedSaveName_;
    std::vector<MessageBox> shown_;
    std::vector<MessageBox> notices_;
};

QString messageKindName(MessageKind kind);

}  // namespace platform
