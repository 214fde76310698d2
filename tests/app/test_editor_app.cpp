// The document editor in the whole program: open, save, save as, the history list, Word
// import through a converter, and bad files that leave the editor as it was.
#include "appfixture.h"

#include "common/textcodec.h"
#include "platform/speech/speechengine.h"
#include "speaker/app/mainwindow.h"
#include "speaker/core/dataset.h"
#include "speaker/core/dm.h"
#include "speaker/editor/documenteditor.h"
#include "tests/support/fifo.h"

#include <QAction>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Each test starts the whole program with a speech engine and the database installed, then keeps
// the main window and its document editor for the checks.
class EditorTest : public AppTest {
protected:
    void SetUp() override {
        services.speech = &engine;  // the reading and the export need an engine
        installDatabase();
        start();
        speaker = windows->f_speaker.get();
        editor = speaker->documentEditor();
        ASSERT_TRUE(editor);
    }
    // A command is looked up by object name, first as a tool button and then as an action. A
    // disabled command fails the test instead of doing nothing, and an unknown name fails it
    // outright.
    void click(const char* name) {
        if (auto* b = speaker->findChild<QToolButton*>(QString::fromLatin1(name))) {
            ASSERT_TRUE(b->isEnabled()) << name;
            b->click();
        } else if (auto* a = speaker->findChild<QAction*>(QString::fromLatin1(name))) {
            ASSERT_TRUE(a->isEnabled()) << name;
            a->trigger();
        } else {
            FAIL() << name;
        }
    }
    // The text as if typed: the editor's modified flag goes up.
    void type(const QString& text) {
        speaker->Memo1->setPlainText(text);
        speaker->Memo1->document()->setModified(true);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        // A missing file reads as an empty array, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void waitForImport() {
        QElapsedTimer t;
        t.start();
        while (editor->importing() && t.elapsed() < 20000) QCoreApplication::processEvents();
        ASSERT_FALSE(editor->importing());
    }
    QStringList messages() const {
        QStringList texts;
        // Every message shown since the last clearShown(), oldest first.
        for (const auto& m : prompter.shown()) texts << m.text;
        return texts;
    }
    // A converter program of the test's own, alone on the PATH.
    void fakeConverter(const char* name, const QByteArray& script) {
        // Each call makes a new folder that replaces the whole PATH, so no installed converter can
        // answer in place of this script. The script gets a shell line in front and the owner's
        // execute bit.
        bin = std::make_unique<QTemporaryDir>();
        QFile f(bin->filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script);
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin->path()));
    }
    void TearDown() override {
        // windows belongs to AppTest and would outlive engine, a member of this class destroyed
        // before the base, so it is reset here first. PATH is restored only when fakeConverter()
        // saved it.
        windows.reset();  // before the engine they speak on
        if (bin) qputenv("PATH", savedPath);
    }

    platform::SpeechEngine engine;
    app::Tf_speaker* speaker = nullptr;
    editor::DocumentEditor* editor = nullptr;
    std::unique_ptr<QTemporaryDir> bin;
    QByteArray savedPath;
};

TEST_F(EditorTest, GbkTextOpensAndIsSavedBackAsGbk) {
    // The file is GBK with CRLF line ends and a space in its name. It must open as text with LF
    // ends, unmodified, with its path as the current file and in status field 2.
    const QByteArray gbk = *common::utf8ToGbk("营业准备词\r\n各位顾客早上好\r\n");
    write(QStringLiteral("稿件 一.txt"), gbk);
    prompter.queueFile(path(QStringLiteral("稿件 一.txt")));
    click("SB_open");
    EXPECT_EQ(speaker->Memo1->toPlainText(), QStringLiteral("营业准备词\n各位顾客早上好\n"));
    EXPECT_FALSE(speaker->Memo1->document()->isModified());
    EXPECT_EQ(editor->curfilename(), path(QStringLiteral("稿件 一.txt")));
    EXPECT_EQ(speaker->statusText(2), path(QStringLiteral("稿件 一.txt")));
    const auto opened = trace.events(QStringLiteral("editor.open"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["encoding"].toString(), QStringLiteral("gbk"));

    type(QStringLiteral("营业准备词\n今天九点开门\n"));
    // Saving over the opened file keeps its encoding and line ends, GBK with CRLF, as the
    // editor.save trace event reports.
    click("N12");
    EXPECT_EQ(read(QStringLiteral("稿件 一.txt")),
              *common::utf8ToGbk("营业准备词\r\n今天九点开门\r\n"));
    EXPECT_FALSE(speaker->Memo1->document()->isModified());
    const auto saved = trace.events(QStringLiteral("editor.save"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["encoding"].toString(), QStringLiteral("gbk"));
}

TEST_F(EditorTest, SaveNamesAndTheOverwriteQuestion) {
    struct Case {
        const char* command;
        const char* chosen;
        const char* existing;  // a file there before, or ""
        bool answer;
        const char* written;   // the file that holds the text afterwards, or ""
        const char* question;  // the overwrite question's file, or ""
    };
    // SB_save adds .txt to a bare name and asks about that name. "report" with report.txt present
    // asks about report.txt; answering No writes nothing, keeps "old" and leaves the document
    // modified. A2 saves under the name exactly as chosen, so "report" stays without extension.
    const Case cases[] = {
        {"SB_save", "report", "", true, "report.txt", ""},
        {"SB_save", "report.txt", "report.txt", true, "report.txt", "report.txt"},
        {"SB_save", "report", "report.txt", false, "", "report.txt"},
        {"A2", "report", "", true, "report", ""},
        {"A2", "notes.txt", "notes.txt", false, "", "notes.txt"},
        {"A2", "notes.txt", "notes.txt", true, "notes.txt", "notes.txt"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // Each case gets its own subfolder caseN, so a file one case writes cannot raise another
        // case's overwrite question.
        const QString sub = QStringLiteral("case%1/").arg(n++);
        QDir(dir.path()).mkpath(sub);
        if (*c.existing) write(sub + QString::fromUtf8(c.existing), "old");
        prompter.clearShown();
        type(QStringLiteral("新的文章"));
        prompter.queueFile(path(sub + QString::fromUtf8(c.chosen)));
        // An answer is queued only for the cases that expect a question.
        if (*c.question) prompter.queueAnswer(c.answer);
        click(c.command);
        const QStringList asked = messages();
        if (*c.question) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked[0], QStringLiteral("该文件: ") +
                                    path(sub + QString::fromUtf8(c.question)) +
                                    QStringLiteral(" 已存在，要覆盖它吗？"));
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
        }
        const QStringList files = QDir(path(sub)).entryList(QDir::Files);
        if (*c.written) {
            EXPECT_EQ(read(sub + QString::fromUtf8(c.written)),
                      QStringLiteral("新的文章").toUtf8());
            EXPECT_FALSE(speaker->Memo1->document()->isModified());
        } else {
            EXPECT_TRUE(speaker->Memo1->document()->isModified());  // nothing lost
            if (*c.existing) {
                EXPECT_EQ(read(sub + QString::fromUtf8(c.existing)), "old");
            }
        }
        // At most one file per subfolder: the existing file and the saved one must have the same
        // name.
        EXPECT_LE(files.size(), 1) << files.join('|').toStdString();  // never "report.txt.txt"
    }
    // No case, not even those that wrote a file, leaves a current file name behind.
    EXPECT_TRUE(editor->curfilename().isEmpty());
}

TEST_F(EditorTest, HistoryKeepsOneRowPerFileNewestFirst) {
    write(QStringLiteral("a.txt"), "A");
    write(QStringLiteral("a.txt.bak.txt"), "B");
    // a.txt is opened twice with a.txt.bak.txt between, two clock seconds apart. The three opens
    // must give two rows, newest first, and a name beginning with another file's name stays its
    // own row.
    for (const char* name : {"a.txt", "a.txt.bak.txt", "a.txt"}) {
        prompter.queueFile(path(QString::fromLatin1(name)));
        click("N11");
        clock.advance(2000);
    }
    core::Dataset& history = windows->DM->Q_history();
    ASSERT_TRUE(history.requery());
    QStringList names;
    for (int r = 0; r < history.recordCount(); ++r)
        names << history.value(r, history.fieldIndex(QStringLiteral("filename"))).toString();
    EXPECT_EQ(names, (QStringList{path("a.txt"), path("a.txt.bak.txt")}));

    // A history entry whose file is gone: a warning; the entry stays.
    speaker->ListBox2->addItem(path("gone.txt"));
    speaker->ListBox2->setCurrentRow(speaker->ListBox2->count() - 1);
    type(QStringLiteral("正在写的文章"));
    prompter.queueAnswer(false);  // the save question
    click("O1");
    EXPECT_EQ(messages().last(), QStringLiteral("文件不存存!"));
    EXPECT_EQ(speaker->Memo1->toPlainText(), QStringLiteral("正在写的文章"));
    // Deleting a record removes the line and the row.
    speaker->ListBox2->addItem(path("a.txt"));
    speaker->ListBox2->setCurrentRow(speaker->ListBox2->count() - 1);
    // D2 removes the selected a.txt row; of the two database rows, one remains.
    click("D2");
    ASSERT_TRUE(history.requery());
    EXPECT_EQ(history.recordCount(), 1);
}

TEST_F(EditorTest, BadFilesLeaveTheEditorAsItWas) {
    // A PNG header under a .txt name.
    write(QStringLiteral("picture.txt"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    write(QStringLiteral("fake.doc"), "this is not a Word document");
    {
        // Larger than the editor takes (sparse: no disk is used for it).
        QFile big(path(QStringLiteral("big.txt")));
        // resize makes the file 50 MiB, 52,428,800 bytes, without writing any data.
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(50LL * 1024 * 1024));
    }
    // A named pipe must be refused at once, not waited on.
    testsupport::FifoWatchdog fifo(path(QStringLiteral("pipe.txt")));
    ASSERT_TRUE(fifo.made());
    // The converter complains on stderr and exits 1, so fake.doc fails as a conversion.
    fakeConverter("antiword", "echo 'not a Word file' >&2\nexit 1\n");
    type(QStringLiteral("正在写的文章"));
    // For each file the unsaved text is kept. The save question is answered No, the open fails,
    // and exactly two messages appear: the question, then the reason.
    for (const char* name : {"picture.txt", "fake.doc", "missing.txt", "big.txt", "pipe.txt"}) {
        SCOPED_TRACE(name);
        prompter.clearShown();
        prompter.queueAnswer(false);  // the save question: No
        prompter.queueFile(path(QString::fromLatin1(name)));
        click("SB_open");
        waitForImport();
        EXPECT_EQ(speaker->Memo1->toPlainText(), QStringLiteral("正在写的文章"));
        EXPECT_TRUE(speaker->Memo1->document()->isModified());
        EXPECT_TRUE(editor->curfilename().isEmpty());
        ASSERT_EQ(messages().size(), 2);  // the save question, then why it failed
    }
    EXPECT_EQ(prompter.shown().back().text.isEmpty(), false);
    EXPECT_FALSE(fifo.fired());
}

// A place no file can be written (its "folder" is a file; a folder without write permission
// fails the same way, but not for root, who runs the CI): a message, and nothing is lost.
TEST_F(EditorTest, SaveThatCannotBeWrittenKeepsTheText) {
    // A plain file named locked stands where the chosen path's folder should be, so the save
    // fails.
    write(QStringLiteral("locked"), "a file, not a folder");
    type(QStringLiteral("一篇新文章"));
    prompter.queueFile(path(QStringLiteral("locked/新文章.txt")));
    click("SB_save");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("locked/新文章.txt"))));
    EXPECT_EQ(speaker->Memo1->toPlainText(), QStringLiteral("一篇新文章"));
    EXPECT_TRUE(speaker->Memo1->document()->isModified());
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().back().startsWith(QStringLiteral("不能保存文件")))
        << messages().back().toStdString();
}

// A .docx as a word processor writes it, through the converter Debian installs.
TEST_F(EditorTest, RealDocxImportsThroughDocx2txt) {
    // With soffice on the PATH the conversion would go through it instead, so the test is skipped.
    if (!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is installed and would convert instead";
    QTemporaryDir parts;
    // Writes one part of the package under parts, making its folders first.
    auto part = [&](const QString& name, const QByteArray& xml) {
        QFileInfo(parts.filePath(name)).dir().mkpath(QStringLiteral("."));
        QFile f(parts.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    };
    part(QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
    part(QStringLiteral("word/document.xml"),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                        "wordprocessingml/2006/main\"><w:body>"
                        "<w:p w:rsidR=\"00A1\"><w:r><w:t>全体教师</w:t></w:r></w:p>"
                        "<w:p w:rsidR=\"00A2\"><w:r><w:t>下午三点开会</w:t></w:r></w:p>"
                        "</w:body></w:document>")
             .toUtf8());
    const QString docx = path(QStringLiteral("会议 通知.docx"));
    QProcess zip;
    // zip runs inside parts so the archive holds [Content_Types].xml and word/document.xml under
    // their relative paths. It must finish within 20 s with exit code 0.
    zip.setWorkingDirectory(parts.path());
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-q"), QStringLiteral("-r"), docx,
               QStringLiteral("[Content_Types].xml"), QStringLiteral("word")});
    ASSERT_TRUE(zip.waitForFinished(20000) && zip.exitCode() == 0) << "zip is needed";

    prompter.queueFile(docx);
    click("SB_open");
    waitForImport();
    const QString text = speaker->Memo1->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("全体教师"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("下午三点开会"))) << text.toStdString();
    EXPECT_EQ(editor->curfilename(), docx);
}

TEST_F(EditorTest, WordDocumentImportsAndIsNeverReplacedByPlainText) {
    write(QStringLiteral("通知.doc"), "binary word");
    // The fake converter prints two lines, which become the editor's text exactly.
    fakeConverter("antiword", "printf '全体教师\\n下午开会\\n'\n");
    prompter.queueFile(path(QStringLiteral("通知.doc")));
    click("SB_open");
    waitForImport();
    EXPECT_EQ(speaker->Memo1->toPlainText(), QStringLiteral("全体教师\n下午开会\n"));
    EXPECT_EQ(editor->curfilename(), path(QStringLiteral("通知.doc")));
    type(QStringLiteral("全体教师\n下午三点开会\n"));
    // Saving the imported document proposes 通知.txt, so the .doc beside it is never overwritten by
    // plain text. The new text goes to 通知.txt in UTF-8 with LF ends.
    prompter.queueFile(path(QStringLiteral("通知")));
    click("SB_save");
    EXPECT_EQ(prompter.proposedSaveName(), QStringLiteral("通知.txt"));
    EXPECT_EQ(read(QStringLiteral("通知.doc")), "binary word");
    EXPECT_EQ(read(QStringLiteral("通知.txt")),
              QStringLiteral("全体教师\n下午三点开会\n").toUtf8());
}

TEST_F(EditorTest, TextColourIsChosenKeptAndBackAtTheNextStart) {
    EXPECT_EQ(speaker->Memo1->toolTip(), QStringLiteral("在此输入播放内容或点右键操作"));
    // The colour dialog is answered by script: red, accepted.
    prompter.setDialogScript(QStringLiteral("FontColorDialog"), [](QDialog& d) {
        static_cast<QColorDialog&>(d).setCurrentColor(QColor(Qt::red));
        return int(QDialog::Accepted);
    });
    click("NFontColor");
    // One choice colours both Memo1 and SGrid1 and is written to the ini as clRed.
    EXPECT_EQ(speaker->Memo1->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(speaker->SGrid1->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_TRUE(readIni().contains(QStringLiteral("fontcolor=clRed"))) << readIni().toStdString();

    // Destroying and starting the windows again must read the colour back from the ini.
    windows.reset();
    start();
    EXPECT_EQ(windows->f_speaker->Memo1->palette().color(QPalette::Text), QColor(Qt::red));
}

}  // namespace

namespace {

// A plan's text shown by 打开播放内容: untitled, not modified, the changed document saved aside
// into the history; 保存 asks for a name and leaves the document's file alone.
TEST_F(EditorTest, APlansTextIsUntitledAndTheChangedDocumentIsSavedAside) {
    // A document is opened and changed first, so showing a plan has unsaved text to put aside.
    write(QStringLiteral("稿件.txt"), "原来的文稿\n");
    prompter.queueFile(path(QStringLiteral("稿件.txt")));
    click("SB_open");
    type(QStringLiteral("改过的文稿\n"));

    // The plan's text replaces the document with no file name and no modified flag, and the status
    // bar names the plan.
    editor->showPlanText(QStringLiteral("营业准备词"), QStringLiteral("各位顾客早上好"), false);
    EXPECT_TRUE(editor->showingPlan());
    EXPECT_TRUE(editor->curfilename().isEmpty());
    EXPECT_FALSE(speaker->Memo1->document()->isModified());
    EXPECT_EQ(speaker->Memo1->toPlainText(), QStringLiteral("各位顾客早上好"));
    EXPECT_EQ(speaker->statusText(2), QStringLiteral("播音计划：营业准备词"));
    // The changed document is saved aside once, as a file under unsaved/ in the folder. That file
    // holds the changed text and is listed first in the history list.
    const auto aside = trace.events(QStringLiteral("editor.aside"));
    ASSERT_EQ(aside.size(), 1u);
    const QString asideFile = aside[0]["file"].toString();
    EXPECT_TRUE(asideFile.startsWith(dir.filePath(QStringLiteral("unsaved/"))));
    QFile kept(asideFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(kept.readAll()), QStringLiteral("改过的文稿\n"));
    ASSERT_GT(speaker->ListBox2->count(), 0);
    EXPECT_EQ(speaker->ListBox2->item(0)->text(), asideFile);

    // Saving the plan asks for a name and adds .txt, writing the text without a trailing newline.
    // The earlier document's file keeps its original text.
    prompter.queueSaveFile(path(QStringLiteral("计划")));
    click("SB_save");
    EXPECT_EQ(read(QStringLiteral("计划.txt")), QByteArray("各位顾客早上好"));
    EXPECT_EQ(read(QStringLiteral("稿件.txt")), QByteArray("原来的文稿\n"));
    // Without a scheduled reading nothing comes back.
    editor->planEnded();
    // planEnded() with no scheduled reading leaves the plan's text in the editor.
    EXPECT_EQ(speaker->Memo1->toPlainText(), QStringLiteral("各位顾客早上好"));
}

}  // namespace
