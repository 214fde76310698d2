/*
 * Carries out the text page's editor commands on widgets the window hands over, and keeps beside
 * the QTextEdit the state the widget itself does not hold: the current file name, its encoding and
 * line endings, whether it came from a Word import, and whether a plan's text is shown. Opening
 * goes through loadText for text names and startImport for other names, and both end in loaded(),
 * which leaves any plan view and records the file. Every save funnels into writeTo. showPlanText
 * and planEnded work as a pair: the first keeps the document in setAside_, and the second restores
 * it unless the shown text was edited meanwhile.
 */
#include "speaker/editor/documenteditor.h"

#include "common/failuretext.h"
#include "common/filepublish.h"
#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "speaker/core/dataset.h"
#include "speaker/core/dm.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/core/services.h"
#include "speaker/editor/wordimport.h"

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QJsonObject>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

namespace editor {

namespace {
// The open dialog offers text and Word files, but the save filter offers only text, because
// writeTo always writes the editor's plain text.
const QString kOpenFilter = QStringLiteral("文本文件(*.txt);;Word文件(*.doc *.docx)");
const QString kSaveFilter = QStringLiteral("文本文件(*.txt)");

// The suffix test ignores case: 'notes.TXT' counts as text, but 'notes.txt.bak' does not.
bool isTextName(const QString& path) {
    return path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}
bool isWordName(const QString& path) {
    return path.endsWith(QStringLiteral(".doc"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive);
}

// Changes one colour role on a copy of the widget's palette and sets it back; a null widget, such
// as a grid that was not handed over, is skipped.
void applyColor(QWidget* w, QPalette::ColorRole role, const QColor& color) {
    if (!w) return;
    QPalette pal = w->palette();
    pal.setColor(role, color);
    w->setPalette(pal);
}
}  // namespace

// Services and DM are held by reference, so both must outlive the editor; the widgets are copied
// and the hooks moved in.
DocumentEditor::DocumentEditor(core::Services& services, core::DM& dm, const Widgets& widgets,
                               Hooks hooks, QObject* parent)
    : QObject(parent), services_(services), dm_(dm), w_(widgets), hooks_(std::move(hooks)) {}

// The text is remembered for shownPath() even when no status-bar callback was given.
void DocumentEditor::showPath(const QString& text) {
    shownPath_ = text;
    if (w_.showPath) w_.showPath(text);
}

// Asks only when the document is modified. The caller goes on to replace the text however the save
// turns out.
void DocumentEditor::offerSave() {
    if (w_.memo->document()->isModified() &&
        services_.prompter->askyesno(QStringLiteral("文章已被修改，要保存吗？")))
        SB_saveClick();
}

void DocumentEditor::caretToStart() {
    QTextCursor c = w_.memo->textCursor();
    c.setPosition(0);
    w_.memo->setTextCursor(c);
}

// New stops any reading first. If the user agrees to save a modified text, the editor keeps that
// text and its file. Only when the user declines, or the text was unmodified, is everything reset
// to an untitled UTF-8 document with LF line endings. The status path is cleared in both branches.
void DocumentEditor::N35Click() {
    if (hooks_.stopread) hooks_.stopread();
    const bool modified = w_.memo->document()->isModified();
    if (modified && services_.prompter->askyesno(QStringLiteral("文章已被修改，要保存吗？"))) {
        SB_saveClick();  // the text stays in the box
    } else {
        // These are the defaults an untitled text is saved with: UTF-8, LF line endings, not from
        // Word.
        curfilename_.clear();
        fromWord_ = false;
        encoding_ = common::TextEncoding::Utf8;
        crlf_ = false;
        w_.memo->clear();
        w_.memo->document()->setModified(false);
        // A new document ends any plan view, so a later planEnded() brings nothing back over it.
        leavePlan();
    }
    showPath(QString());
}

void DocumentEditor::SB_openClick() {
    // Ignored while a Word import is pending, because its completion would replace whatever was
    // opened in the meantime.
    if (importing_) return;
    if (hooks_.stopread) hooks_.stopread();
    offerSave();
    const QString path =
        services_.prompter->chooseFile(QStringLiteral("打开"), kOpenFilter, services_.programDir);
    // A cancelled dialog only moves the caret to the start.
    if (path.isEmpty()) {
        caretToStart();
        return;
    }
    // Only a successful load adds the path to the history; a failed load leaves both the editor
    // and the history untouched.
    if (isTextName(path)) {
        if (loadText(path)) addhistory(curfilename_);
        return;
    }
    // Every name that does not end in .txt, Word or not, goes to the converter, which reports a
    // failure for what it cannot convert.
    startImport(path);
}

// Refuses the file at three checks before the editor is touched: a size over kLargestText (taken
// from the file's metadata, before reading), a read failure, and content that looks binary. Only
// after these are the detected encoding and line-ending style stored, so a later Save writes the
// file back in the form it was read.
bool DocumentEditor::loadText(const QString& path) {
    platform::Prompter& prompter = *services_.prompter;
    const QFileInfo info(path);
    // The test is strict: exactly 16 MiB (16777216 bytes) is still opened, and a 20 MB file is
    // refused.
    if (info.size() > kLargestText) {
        prompter.showwarning(QStringLiteral("文件太大（超过16MB），不能打开: ") + path);
        return false;
    }
    QString error;
    const auto read = common::readRegularFile(path, &error);
    if (!read) {
        prompter.showwarning(QStringLiteral("不能打开文件: ") + path + QStringLiteral("\n") +
                             common::failureText(error));
        return false;
    }
    const QByteArray& bytes = *read;
    if (common::looksBinary(bytes)) {
        prompter.showwarning(QStringLiteral("该文件不是文本文件，不能打开: ") + path);
        return false;
    }
    const common::TextFile text = common::decodeText(bytes);
    encoding_ = text.encoding;
    crlf_ = text.crlf;
    fromWord_ = false;
    loaded(path, text.text, common::encodingName(text.encoding));
    return true;
}

void DocumentEditor::startImport(const QString& path) {
    // importing_ stays true until the callback runs, which blocks Open and history double-clicks
    // meanwhile. The clock is held here and released as the callback's first clock step, on
    // success and on failure alike.
    importing_ = true;
    // Virtual time stands still while the converter runs, so a rehearsal stays deterministic.
    services_.clock->hold();
    importword(path, this, [this, path](std::optional<QString> text) {
        importing_ = false;
        services_.clock->release();
        if (!text) {
            // The editor keeps its text and its modified flag.
            services_.prompter->message({platform::MessageKind::Information,
                                         QStringLiteral("Information"),
                                         path + QStringLiteral(" 可能已打开"), QMessageBox::Ok});
        } else {
            // Converted text is UTF-8 with LF and is marked fromWord_, so Save asks for a new .txt
            // name instead of writing over the Word file.
            encoding_ = common::TextEncoding::Utf8;
            crlf_ = false;
            fromWord_ = true;
            loaded(path, *text, QStringLiteral("word"));
            addhistory(curfilename_);
        }
        // Emitted after the editor is updated, on both outcomes, so listeners see the final state.
        emit importDone();
    });
}

void DocumentEditor::loaded(const QString& path, const QString& text, const QString& encodingName) {
    // The common end of every successful open: any plan view is left, and the text, path, caret
    // and trace record are all set for the new file.
    leavePlan();
    w_.memo->setPlainText(text);
    w_.memo->document()->setModified(false);
    showPath(path);
    caretToStart();
    curfilename_ = path;
    if (services_.trace)
        services_.trace->record(
            QStringLiteral("editor.open"),
            {{QStringLiteral("file"), path}, {QStringLiteral("encoding"), encodingName}});
}

bool DocumentEditor::writeTo(const QString& path, common::TextEncoding encoding, bool crlf) {
    platform::Prompter& prompter = *services_.prompter;
    // encodeText gives nothing when the chosen encoding cannot hold the text. The user may then
    // switch to UTF-8 for this write only: encoding_ is not changed, so the next Save tries the
    // original encoding and asks again.
    auto bytes = common::encodeText(w_.memo->toPlainText(), encoding, crlf);
    if (!bytes) {
        // A character GBK has no code for: the file is written as UTF-8 only when agreed.
        if (!prompter.askyesno(
                QStringLiteral("文章中有GBK编码不能保存的字符，要改用UTF-8编码保存吗？")))
            return false;
        encoding = common::TextEncoding::Utf8;
        bytes = common::encodeText(w_.memo->toPlainText(), encoding, crlf);
    }
    QString error;
    // The modified flag is cleared only after a successful write; after a failure it stays set, so
    // the user is still offered a save later.
    if (!common::writeFileWhole(path, *bytes, &error)) {
        prompter.showwarning(QStringLiteral("不能保存文件: ") + path + QStringLiteral("\n") +
                             common::failureText(error));
        return false;
    }
    w_.memo->document()->setModified(false);
    if (services_.trace)
        services_.trace->record(QStringLiteral("editor.save"),
                                {{QStringLiteral("file"), path},
                                 {QStringLiteral("encoding"), common::encodingName(encoding)}});
    return true;
}

bool DocumentEditor::SB_saveClick() {
    if (hooks_.stopread) hooks_.stopread();
    // A named text file is written in place, with the encoding and line endings it was read with.
    if (!curfilename_.isEmpty() && !fromWord_) {
        if (!writeTo(curfilename_, encoding_, crlf_)) return false;
        return true;
    }
    // An untitled text, or one imported from a Word document (which is never replaced by
    // plain text): a text file is chosen.
    const QString proposed =
        fromWord_ ? QFileInfo(curfilename_).completeBaseName() + QStringLiteral(".txt") : QString();
    // For a Word import the proposed name is the Word file's base name with .txt added, so
    // 'report.docx' proposes 'report.txt'; an untitled text proposes nothing.
    const platform::SaveChoice choice =
        services_.prompter->chooseSave(QStringLiteral("保存"), kSaveFilter, proposed);
    if (choice.path.isEmpty()) return false;
    QString target = choice.path;
    // A name without .txt has it appended, so 'notes' becomes 'notes.txt' and 'notes.doc' becomes
    // 'notes.doc.txt'. The overwrite question is then asked about that final name.
    if (!isTextName(target)) target += QStringLiteral(".txt");
    if (QFileInfo::exists(target) &&
        !services_.prompter->askyesno(QStringLiteral("该文件: ") + target +
                                      QStringLiteral(" 已存在，要覆盖它吗？")))
        return false;
    // Text from Word is always written as UTF-8. The new path is not stored in curfilename_, so
    // the next Save asks for a name again.
    return writeTo(target, fromWord_ ? common::TextEncoding::Utf8 : encoding_, crlf_);
}

void DocumentEditor::A2Click() {
    if (hooks_.stopread) hooks_.stopread();
    const platform::SaveChoice choice =
        services_.prompter->chooseSave(QStringLiteral("另存为"), kSaveFilter, QString());
    // Unlike Save, no .txt suffix is added. Neither command changes curfilename_, so later Saves
    // still go to the original file.
    if (choice.path.isEmpty()) return;
    // Exactly the chosen name; an existing file is replaced only when agreed.
    if (QFileInfo::exists(choice.path) &&
        !services_.prompter->askyesno(QStringLiteral("该文件: ") + choice.path +
                                      QStringLiteral(" 已存在，要覆盖它吗？")))
        return;
    writeTo(choice.path, fromWord_ ? common::TextEncoding::Utf8 : encoding_, crlf_);
}

void DocumentEditor::addhistory(const QString& path) {
    core::Dataset& history = dm_.Q_history();
    // The date comes from the service clock, not the system time, so it follows the program's
    // clock.
    const QString now = services_.clock->now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The exact name: another file whose name only begins with it is a different entry.
    if (history.locate(QStringLiteral("filename"), path)) {
        history.setField(QStringLiteral("opendate"), now);
    } else {
        // If no row can be appended, the history stays as it was.
        if (!history.append()) return;
        history.setField(QStringLiteral("filename"), path);
        history.setField(QStringLiteral("opendate"), now);
    }
    // A failed post() is followed by cancel(); the history write reports nothing to the user.
    if (!history.post()) history.cancel();
}

void DocumentEditor::leavePlan() {
    // Clearing both fields makes any later planEnded() return at once.
    showingPlan_ = false;
    setAside_.reset();
}

void DocumentEditor::saveAside() {
    // programDir is joined directly to 'unsaved', so it must end with a path separator. The file
    // name carries the clock time to the second.
    const QString folder = services_.programDir + QStringLiteral("unsaved");
    const QString path = folder + QStringLiteral("/未保存的文章-") +
                         services_.clock->now().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                         QStringLiteral(".txt");
    QString error;
    // The copy set aside is always UTF-8, whatever encoding the document was read with.
    const auto bytes =
        common::encodeText(w_.memo->toPlainText(), common::TextEncoding::Utf8, crlf_);
    // A failure at any step (encoding, folder creation or writing) leaves only a notification, and
    // the history is not touched.
    if (!bytes || !QDir().mkpath(folder) || !common::writeFileWhole(path, *bytes, &error)) {
        // Not waited for: a scheduled reading goes on; the text still comes back afterwards.
        services_.prompter->notifywarning(QStringLiteral("未保存的文章不能另存到: ") + path +
                                          QStringLiteral("\n") + common::failureText(error));
        return;
    }
    addhistory(path);
    // The path is put at the top of the list widget only when it is not already listed.
    if (w_.history && w_.history->findItems(path, Qt::MatchExactly).isEmpty())
        w_.history->insertItem(0, path);
    if (services_.trace)
        services_.trace->record(QStringLiteral("editor.aside"), {{QStringLiteral("file"), path}});
}

void DocumentEditor::showPlanText(const QString& title, const QString& text, bool comeBack) {
    // Only the first plan text shown saves the document. While a plan is already showing, the
    // earlier setAside_ is kept, and a later call with comeBack false drops it.
    if (!showingPlan_) {
        // The document as it is now; its unsaved text is also kept on disk, so neither an exit
        // during the reading nor an edit of the plan's text can lose it.
        if (w_.memo->document()->isModified()) saveAside();
        // An empty untitled editor has nothing to come back: the plan's text then stays.
        if (comeBack && (!curfilename_.isEmpty() || !w_.memo->toPlainText().isEmpty()))
            setAside_ = Document{w_.memo->toPlainText(),
                                 curfilename_,
                                 encoding_,
                                 crlf_,
                                 fromWord_,
                                 w_.memo->document()->isModified(),
                                 w_.memo->textCursor().position()};
    } else if (!comeBack) {
        setAside_.reset();
    }
    // Afterwards the editor holds untitled UTF-8 text, so Save cannot write the plan's text over
    // the document's file. The modified flag is cleared so that planEnded can tell whether the
    // plan's text was edited.
    showingPlan_ = true;
    curfilename_.clear();
    fromWord_ = false;
    encoding_ = common::TextEncoding::Utf8;
    crlf_ = false;
    w_.memo->setPlainText(text);
    w_.memo->document()->setModified(false);
    showPath(QStringLiteral("播音计划：") + title);
}

void DocumentEditor::planEnded() {
    // Does nothing when no plan is shown or nothing was set aside, that is, when comeBack was
    // false or the editor was empty and untitled.
    if (!showingPlan_ || !setAside_) return;
    if (w_.memo->document()->isModified()) {
        // The plan's text was edited: it stays, as an untitled text.
        leavePlan();
        return;
    }
    // Moved out before leavePlan() resets the optional, which would otherwise destroy the
    // document.
    const Document d = std::move(*setAside_);
    leavePlan();
    curfilename_ = d.path;
    encoding_ = d.encoding;
    crlf_ = d.crlf;
    fromWord_ = d.fromWord;
    w_.memo->setPlainText(d.text);
    // The document's own modified flag comes back, so its unsaved text is still offered for
    // saving.
    w_.memo->document()->setModified(d.modified);
    QTextCursor c = w_.memo->textCursor();
    // The caret is clamped to the text length: a stored caret of 120 in a 100-character text lands
    // at 100.
    c.setPosition(std::min(d.caret, int(d.text.size())));
    w_.memo->setTextCursor(c);
    showPath(d.path);
    if (services_.trace)
        services_.trace->record(
            QStringLiteral("editor.back"),
            {{QStringLiteral("file"), d.path}, {QStringLiteral("modified"), d.modified}});
}

void DocumentEditor::ListBox2DblClick() {
    QListWidgetItem* item = w_.history->currentItem();
    // Blank items and a pending import are ignored before any reading is stopped.
    if (!item || item->text().trimmed().isEmpty() || importing_) return;
    const QString path = item->text();
    if (hooks_.stopread) hooks_.stopread();
    if (hooks_.readbusy && hooks_.readbusy()) return;  // opened again once the reading ended
    offerSave();
    // Existence is checked after the save offer, so the save question can come before the
    // missing-file warning.
    if (!QFileInfo::exists(path)) {
        services_.prompter->showwarning(QStringLiteral("文件不存存!"));
        return;
    }
    if (isTextName(path)) {
        if (loadText(path)) addhistory(curfilename_);
    } else if (isWordName(path)) {
        startImport(path);
    }
    // Any other name loads nothing, and the editor keeps its text.
}

void DocumentEditor::D2Click() {
    QListWidgetItem* item = w_.history->currentItem();
    if (!item || item->text().trimmed().isEmpty()) return;
    const QString path = item->text();
    // takeItem detaches the item from the list, and deleting it frees it. The dataset row is
    // removed only when a row with exactly this name is found.
    delete w_.history->takeItem(w_.history->row(item));
    core::Dataset& history = dm_.Q_history();
    if (history.locate(QStringLiteral("filename"), path)) history.remove();
}

void DocumentEditor::N23Click() {
    // The dialog runs through the prompter, parented to the editor.
    QFontDialog dialog(w_.memo->font(), w_.memo);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    if (services_.prompter->exec(dialog) == QDialog::Accepted)
        w_.memo->setFont(dialog.selectedFont());
    // Written whether or not the dialog was confirmed.
    core::Preferences prefs = services_.preferences();
    // Size, family and style are read back from the editor, so what is written matches what is
    // shown; the colour comes from the window's hook rather than the editor's palette.
    const QFont font = w_.memo->font();
    if (hooks_.fontColor) prefs.writeColor(core::pref::fontcolor, hooks_.fontColor());
    prefs.writeInt(core::pref::fontsize, font.pointSize());
    prefs.writeString(core::pref::fontname, font.family());
    prefs.writeFontStyle(core::pref::FontStyle, core::FontStyles::of(font));
}

void DocumentEditor::N25Click() {
    QColorDialog dialog(w_.memo->palette().color(QPalette::Base), w_.memo);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    // A cancelled dialog changes nothing. The chosen colour becomes the Base role of the editor
    // and the grid and goes to the window through setBackground; no preference is written here.
    if (services_.prompter->exec(dialog) != QDialog::Accepted) return;
    const QColor color = dialog.selectedColor();
    applyColor(w_.memo, QPalette::Base, color);
    applyColor(w_.grid, QPalette::Base, color);
    if (hooks_.setBackground) hooks_.setBackground(core::PrefColor::fromColor(color));
}

void DocumentEditor::fontColorClick() {
    QColorDialog dialog(w_.memo->palette().color(QPalette::Text), w_.memo);
    dialog.setObjectName(QStringLiteral("FontColorDialog"));
    // Works like the background command but for the Text role, and the colour is also written to
    // the preferences.
    if (services_.prompter->exec(dialog) != QDialog::Accepted) return;
    const QColor color = dialog.currentColor();
    applyColor(w_.memo, QPalette::Text, color);
    applyColor(w_.grid, QPalette::Text, color);
    const core::PrefColor chosen = core::PrefColor::fromColor(color);
    if (hooks_.setFontColor) hooks_.setFontColor(chosen);
    // Kept at once beside the font, as the font command keeps it.
    services_.preferences().writeColor(core::pref::fontcolor, chosen);
}

void DocumentEditor::setAlignment(Qt::Alignment alignment) {
    // Alignment applies per paragraph, so the whole document is selected first; the selection
    // remains afterwards.
    QTextCursor c = w_.memo->textCursor();
    c.select(QTextCursor::Document);
    w_.memo->setTextCursor(c);
    w_.memo->setAlignment(alignment);
}

void DocumentEditor::SB_topClick() {
    // Moves the caret to the start, scrolls it into view and gives the editor focus.
    w_.memo->moveCursor(QTextCursor::Start);
    w_.memo->ensureCursorVisible();
    w_.memo->setFocus();
}

void DocumentEditor::SB_bottClick() {
    w_.memo->moveCursor(QTextCursor::End);
    w_.memo->ensureCursorVisible();
    w_.memo->setFocus();
}

}  // namespace editor

#include "moc_documenteditor.cpp"
