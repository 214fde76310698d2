#pragma once
// The editor of the text page (`Memo1`) as a small text editor: new, open (text files directly,
// Word documents through a converter), save, save as, the list of recently opened files
// (`ListBox2`, table `history`), caret to the start or end, font, colours and alignment. The
// window owns the widgets and hands them over; this object carries out the commands.

#include "common/textfile.h"
#include "speaker/core/prefvalues.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QListWidget;
class QTextEdit;
class QWidget;

namespace core {
class DM;
struct Services;
}  // namespace core

namespace editor {

// Texts larger than this are refused rather than freezing the window.
inline constexpr qint64 kLargestText = 16 * 1024 * 1024;

class DocumentEditor : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QTextEdit* memo = nullptr;                     // Memo1
        QListWidget* history = nullptr;                // ListBox2
        QWidget* grid = nullptr;                       // SGrid1: shares the background colour
        std::function<void(const QString&)> showPath;  // status bar panel 2
    };
    struct Hooks {
        std::function<void()> stopread;  // the speaking worker's stop request
        std::function<bool()> readbusy;  // a reading is in progress
        // The colours as the window holds them (written when the program ends).
        std::function<core::PrefColor()> fontColor;
        std::function<void(const core::PrefColor&)> setBackground;
        std::function<void(const core::PrefColor&)> setFontColor;
    };

    DocumentEditor(core::Services& services, core::DM& dm, const Widgets& widgets, Hooks hooks,
                   QObject* parent = nullptr);

    // Commands.
    void N35Click();                             // new
    void SB_openClick();                         // open
    bool SB_saveClick();                         // save; true when the text was written
    void A2Click();                              // save as
    void ListBox2DblClick();                     // open from history
    void D2Click();                              // delete the history record
    void N23Click();                             // font
    void N25Click();                             // background colour
    void fontColorClick();                       // text colour (NFontColor)
    void setAlignment(Qt::Alignment alignment);  // N27, N28, N29
    void SB_topClick();
    void SB_bottClick();

    // A plan's text in place of the document: untitled and not modified, the status bar names
    // the plan, so 保存 asks for a name and never writes the plan's text over the document's
    // file. Unsaved text of the document is first saved aside (a file in the program folder's
    // `unsaved`, entered in the history list). `comeBack`: the document returns when
    // planEnded() is called (a scheduled reading); otherwise the plan's text stays.
    void showPlanText(const QString& title, const QString& text, bool comeBack);
    // The scheduled plan is over: the document it replaced comes back, unless the plan's text
    // was changed in the editor meanwhile (the document's unsaved text was saved aside).
    void planEnded();
    // The editor shows a plan's text rather than a document.
    bool showingPlan() const { return showingPlan_; }

    const QString& curfilename() const { return curfilename_; }
    // What the status bar says of the editor's text (its path, or the plan it shows).
    const QString& shownPath() const { return shownPath_; }
    common::TextEncoding encoding() const { return encoding_; }
    // A Word import is under way (its result arrives later).
    bool importing() const { return importing_; }

signals:
    // A Word import has ended (loaded or failed).
    void importDone();

private:
    void offerSave();
    // Status bar panel 2 says `text` of the editor's text.
    void showPath(const QString& text);
    // Loads a text file; false (and a message) when it cannot be, the editor unchanged.
    bool loadText(const QString& path);
    void startImport(const QString& path);
    void loaded(const QString& path, const QString& text, const QString& encodingName);
    // Writes the editor text to `path`; false (and a message) when it could not.
    bool writeTo(const QString& path, common::TextEncoding encoding, bool crlf);
    void addhistory(const QString& path);
    void caretToStart();
    // The editor holds a document again (new, open): no plan's text, nothing to come back.
    void leavePlan();
    // Writes the editor's unsaved text into the program folder and records it in the history.
    void saveAside();

    // The document a scheduled plan's text replaced, as it was.
    struct Document {
        QString text;
        QString path;
        common::TextEncoding encoding = common::TextEncoding::Utf8;
        bool crlf = false;
        bool fromWord = false;
        bool modified = false;
        int caret = 0;
    };

    core::Services& services_;
    core::DM& dm_;
    Widgets w_;
    Hooks hooks_;
    QString curfilename_;
    common::TextEncoding encoding_ = common::TextEncoding::Utf8;
    bool crlf_ = false;
    bool fromWord_ = false;  // curfilename_ is a Word document: Save never writes over it
    bool importing_ = false;
    bool showingPlan_ = false;
    QString shownPath_;
    std::optional<Document> setAside_;
};

}  // namespace editor
