// The texts of the plan editor: adding, saving, importing, deleting with the reference check,
// the spreadsheet export, and the marks inserted into Memo2.
#include "plansfixture.h"

#include "common/textfile.h"
#include "speaker/core/dataset.h"
#include "speaker/core/fieldcolumns.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>

namespace {

// Chooses text `id` in the text list as a click would.
void chooseText(plans::Tfschreader& e, core::DM& dm, int id) {
    // Moves the text dataset to the record with this ID first, so the row taken for the click
    // index is that record's row. The ASSERT, being inside a void helper, ends only this helper on
    // failure, so the calling test goes on.
    ASSERT_TRUE(dm.Q_textfile().locate(QStringLiteral("ID"), id));
    // Emitting the grid's clicked signal for column 1 of the current row makes the editor load the
    // text as it would after a user click.
    emit e.DBGridEh2->clicked(e.textsModel()->index(dm.Q_textfile().row(), 1));
}

// Runs the unzip program with -p, which writes one archive member to standard output, and reads
// that output as UTF-8. If unzip is missing or fails, the result is an empty string, so the
// caller's contains checks fail instead of crashing.
QString unzip(const QString& file, const QString& member) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PlansTest, ANewTextNeedsATitleAndHasNoContentUntilSaved) {
    auto& e = editor();
    // The box starts empty under its hint: 增加 at once stores nothing, as a blank title.
    EXPECT_EQ(e.Edit1->placeholderText(), QStringLiteral("在此输入主题"));
    // The first pass leaves the box as the editor opened it. The second pass sets three spaces.
    // Both must be refused with the same message, and the fixture's seven texts stay seven.
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        if (!blank.isEmpty()) e.Edit1->setText(blank);
        e.BitBtn1->click();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("请输入主题内容!")});
        EXPECT_EQ(count(QStringLiteral("textfile")), 7);
    }

    // The surrounding spaces are expected to be trimmed. The new row gets ID 8 and a NULL content,
    // and the title list shows it as "ID.title" in its eighth slot.
    e.Edit1->setText(QStringLiteral(" 午间广播 "));
    e.BitBtn1->click();
    ASSERT_EQ(count(QStringLiteral("textfile")), 8);
    EXPECT_EQ(scalar(QStringLiteral("select title from textfile where ID=8")).toString(),
              QStringLiteral("午间广播"));
    EXPECT_TRUE(scalar(QStringLiteral("select content from textfile where ID=8")).isNull());
    EXPECT_EQ(e.comb_title->itemText(7), QStringLiteral("8.午间广播"));
    EXPECT_TRUE(e.Memo2->toPlainText().isEmpty());

    // Saving an empty content is refused; a content goes to the new text.
    e.Memo2->setPlainText(QStringLiteral("  \n "));
    e.savetext();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("请输入播音内容!")});
    e.Memo2->setPlainText(QStringLiteral("各位同学，午休时间到了。"));
    // Editing Memo2 enables the save button. datachanged is cleared before the click, so the check
    // after it shows that the save itself set the flag.
    EXPECT_TRUE(e.btn_save->isEnabled());
    dm->datachanged = false;
    e.btn_save->click();
    EXPECT_TRUE(dm->datachanged);
    EXPECT_FALSE(e.btn_save->isEnabled());
    EXPECT_EQ(scalar(QStringLiteral("select content from textfile where ID=8")).toString(),
              QStringLiteral("各位同学，午休时间到了。"));
}

TEST_F(PlansTest, SavingGoesToTheTextShownEvenWhenTheListMovedSince) {
    auto& e = editor();
    chooseText(e, *dm, 3);
    EXPECT_TRUE(e.Memo2->toPlainText().startsWith(QStringLiteral("顾客朋友们请注意")));
    EXPECT_FALSE(e.btn_save->isEnabled());
    const QString other =
        scalar(QStringLiteral("select content from textfile where ID=5")).toString();
    // The dataset is moved to text 5 after text 3 was chosen. The save must still write to text 3,
    // the one shown in Memo2, and leave text 5 as it was.
    dm->Q_textfile().locate(QStringLiteral("ID"), 5);  // someone else moved the list
    e.Memo2->setPlainText(QStringLiteral("新的特价内容"));
    e.savetext();
    EXPECT_EQ(scalar(QStringLiteral("select content from textfile where ID=3")).toString(),
              QStringLiteral("新的特价内容"));
    EXPECT_EQ(scalar(QStringLiteral("select content from textfile where ID=5")).toString(), other);

    // The text is deleted behind the editor's back: the save is refused, nothing else changes.
    ASSERT_TRUE(dm->conn1().exec(QStringLiteral("delete from textfile where ID=3")));
    dm->Q_textfile().requery();
    e.Memo2->setPlainText(QStringLiteral("再改一次"));
    e.savetext();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("该稿件已被删除，不能保存!")});
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from textfile where content='再改一次'")).toInt(),
        0);
}

TEST_F(PlansTest, ATextUsedByAPlanIsNotDeleted) {
    auto& e = editor();
    chooseText(e, *dm, 2);
    // Text 2 is used by a plan, so the delete is refused outright, with no confirmation question.
    e.deletetext();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("该稿件已被引用播放计划，不能删除!")});
    EXPECT_EQ(count(QStringLiteral("textfile")), 7);

    chooseText(e, *dm, 6);
    prompter.queueAnswer(false);
    // The first question is answered no, which keeps the count at seven. The second is answered
    // yes, which deletes text 6. Both questions are expected in the messages, followed by one
    // fewer title in the list.
    e.deletetext();
    EXPECT_EQ(count(QStringLiteral("textfile")), 7);
    prompter.queueAnswer(true);
    e.deletetext();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("真的要删除该记录吗？"),
                                       QStringLiteral("真的要删除该记录吗？")}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from textfile where ID=6")).toInt(), 0);
    EXPECT_EQ(e.comb_title->count(), 6);
    // Memo2 no longer offers the deleted text: it shows the text now current.
    EXPECT_EQ(e.memoTextId(), dm->Q_textfile().field(QStringLiteral("ID")).toInt());
}

// One import case: a name, used as the test suffix, and the exact bytes written to the file.
struct Encoded {
    const char* name;
    QByteArray bytes;
};

class ImportTest : public PlansTest, public ::testing::WithParamInterface<Encoded> {};

TEST_P(ImportTest, TheFileReplacesMemo2AndIsStoredOnlyBySaving) {
    const QString path = dir.filePath(QStringLiteral("稿件.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().bytes);
    f.close();
    auto& e = editor();
    chooseText(e, *dm, 6);
    const QString stored =
        scalar(QStringLiteral("select content from textfile where ID=6")).toString();
    // No file is queued for the prompter, so the open dialog counts as cancelled and Memo2 keeps
    // the stored content.
    e.opentext();  // cancelled
    EXPECT_EQ(e.Memo2->toPlainText(), stored);
    prompter.queueFiles({path});
    e.opentext();
    // All three encodings must give the same text: the byte-order mark dropped, CRLF read as a
    // line break, and GBK decoded. The database still holds the old content until savetext is
    // called.
    EXPECT_EQ(e.Memo2->toPlainText(), QStringLiteral("中文 test\n第二行"));
    EXPECT_TRUE(e.btn_save->isEnabled());
    EXPECT_EQ(scalar(QStringLiteral("select content from textfile where ID=6")).toString(), stored);
    e.savetext();
    EXPECT_EQ(scalar(QStringLiteral("select content from textfile where ID=6")).toString(),
              QStringLiteral("中文 test\n第二行"));
}

// "中文" is D6D0 CEC4 in GBK; "第二行" is B5DA B6FE D0D0.
INSTANTIATE_TEST_SUITE_P(
    Plans, ImportTest,
    ::testing::Values(
        Encoded{"Utf8", QStringLiteral("中文 test\n第二行").toUtf8()},
        Encoded{"Utf8WithMarkAndCrLf",
                QByteArray("\xEF\xBB\xBF") + QStringLiteral("中文 test\r\n第二行").toUtf8()},
        Encoded{"Gbk", QByteArray("\xD6\xD0\xCE\xC4 test\r\n\xB5\xDA\xB6\xFE\xD0\xD0")}),
    [](const auto& info) { return std::string(info.param.name); });

// A path that cannot be opened gives a result that tests false, not an empty text.
TEST(TextImport, AnUnreadableFileIsNoText) {
    EXPECT_FALSE(common::readTextFile(QStringLiteral("/nonexistent/稿件.txt")));
}

TEST_F(PlansTest, TheTextListIsExportedAsASpreadsheet) {
    auto& e = editor();
    // With no save file queued, the save dialog is cancelled. The check then covers only the
    // proposed file name and the absence of any message.
    e.exportlist();  // cancelled
    EXPECT_EQ(prompter.proposedSaveName(), QStringLiteral("导出数据.xlsx"));
    EXPECT_TRUE(messages().isEmpty());

    const QString file = dir.filePath(QStringLiteral("导出数据.xlsx"));
    prompter.queueSaveFile(file);
    e.exportlist();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].caption, QStringLiteral("恭喜"));
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("成功输出数据到") + file + QStringLiteral("!")});

    // The .xlsx is a zip archive. The shared strings must hold the header and the two titles
    // checked. The sheet must have row 8 (the header plus seven texts) and no row 9. Cell A8 holds
    // ID 7, written with or without a style attribute.
    const QString strings = unzip(file, QStringLiteral("xl/sharedStrings.xml"));
    const QString sheet = unzip(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char* s : {"ID", "主题", "营业准备词", "角色朗读示例"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    // Eight rows (the header and seven texts); A8 holds the number 7.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"8\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<row r=\"9\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A8\" s=\"0\"><v>7</v></c>")) ||
                sheet.contains(QStringLiteral("<c r=\"A8\"><v>7</v></c>")))
        << sheet.toStdString();
}

TEST_F(PlansTest, AFailedExportSaysSoInsteadOfSuccess) {
    auto& e = editor();
    // The directory "missing" is never created, so writing must fail. The test expects a warning
    // instead of the success box, and no file left behind.
    const QString file = dir.filePath(QStringLiteral("missing/导出数据.xlsx"));
    prompter.queueSaveFile(file);
    e.exportlist();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].kind, platform::MessageKind::Warning);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("不能写入文件") + file + QStringLiteral("!")});
    EXPECT_FALSE(QFile::exists(file));
}

struct Mark {
    const char* name;
    const char* item;  // objectName of the menu item
    // The answer given to the number prompt; nullopt stands for a prompt that is cancelled, which
    // inserts nothing.
    std::optional<int> answer;
    const char* expected;
};

class MarkTest : public PlansTest, public ::testing::WithParamInterface<Mark> {};

TEST_P(MarkTest, IsInsertedAtTheCaret) {
    const Mark& m = GetParam();
    auto& e = editor();
    // The same answer serves both the rate prompt and the volume prompt, whichever one the menu
    // item opens.
    rateAnswer = m.answer;
    volumeAnswer = m.answer;
    e.Memo2->setPlainText(QStringLiteral("前文后文"));
    QTextCursor c = e.Memo2->textCursor();
    // Position 2 is between "前文" and "后文", so each mark must appear exactly in the middle.
    c.setPosition(2);
    e.Memo2->setTextCursor(c);
    // The item is looked up by its objectName among the menu's child actions, not by its caption.
    auto* item = e.PopupMenu3->findChild<QAction*>(QString::fromLatin1(m.item));
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_EQ(e.Memo2->toPlainText(), QString::fromUtf8(m.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Plans, MarkTest,
    ::testing::Values(Mark{"Pause", "N14", std::nullopt, "前文※后文"},
                      Mark{"Role3", "Nreader3", std::nullopt, "前文【角色3】后文"},
                      Mark{"Rate", "N16", -3, "前文【语速-3】后文"},
                      Mark{"RateNotConfirmed", "N16", std::nullopt, "前文后文"},
                      Mark{"Volume", "N17", 95, "前文【音量95】后文"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlansTest, TheMenusCarryTheirItems) {
    auto& e = editor();
    // Only visible, non-separator actions are kept, so separators and hidden items do not disturb
    // the expected lists.
    auto captions = [](QMenu* m) {
        QStringList list;
        for (QAction* a : m->actions())
            if (!a->isSeparator() && a->isVisible()) list << a->text();
        return list;
    };
    EXPECT_EQ(captions(e.PopupMenu1),
              (QStringList{QStringLiteral("刷新"), QStringLiteral("粘贴"),
                           QStringLiteral("粘贴全部"), QStringLiteral("删除记录")}));
    EXPECT_EQ(captions(e.PopupMenu2),
              (QStringList{QStringLiteral("删除记录"), QStringLiteral("导出列表")}));
    EXPECT_EQ(captions(e.PopupMenu3),
              (QStringList{QStringLiteral("保存稿件"), QStringLiteral("导入文件"),
                           QStringLiteral("全选"), QStringLiteral("复制"), QStringLiteral("粘贴"),
                           QStringLiteral("插入延时符号"), QStringLiteral("插入朗读角角"),
                           QStringLiteral("插入语速"), QStringLiteral("插入音量")}));
}

}  // namespace
