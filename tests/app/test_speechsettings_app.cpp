// The speech settings in the whole program: the settings dialog's three pages, the add-mark
// dialog, the reading-pause group, the date format chooser and the mark insertion.
#include "appfixture.h"

#include "platform/speech/speechengine.h"
#include "speaker/app/mainwindow.h"
#include "speaker/core/dataset.h"
#include "speaker/core/dm.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/plans/smalldialogs.h"
#include "speaker/speech/markup.h"
#include "speaker/speechsettings/faddbiaodian.h"
#include "speaker/speechsettings/fdateformat.h"
#include "speaker/speechsettings/fdelaytime.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

namespace {

// SetUp sets the engine, installs the database and starts the program. Each test therefore begins
// with the windows up and speaker pointing at the main window.
class SpeechSettingsTest : public AppTest {
protected:
    void SetUp() override {
        services.speech = &engine;  // the reading and the export need an engine
        installDatabase();
        start();
        speaker = windows->f_speaker.get();
    }
    // A new Preferences over the ini file on each call, read after the program's own saves.
    core::Preferences prefs() const { return core::Preferences(services.iniPath()); }
    // Returns an empty string when nothing was shown, so a test never calls back() on an empty
    // list.
    QString lastMessage() const {
        return prompter.shown().empty() ? QString() : prompter.shown().back().text;
    }
    // The windows are destroyed before the engine member, because they speak on it.
    void TearDown() override { windows.reset(); }  // before the engine they speak on

    platform::SpeechEngine engine;
    app::Tf_speaker* speaker = nullptr;
};

// sb_delay opens the three-page dialog with 800 proposed when no delay is stored. Each page's save
// button stores its own value, and the role combos store the chosen voice. Reopening loads
// everything back.
TEST_F(SpeechSettingsTest, SettingsDialogPagesRoundTrip) {
    speaker->findChild<QToolButton*>(QStringLiteral("sb_delay"))->click();
    auto* dialog = static_cast<speechsettings::TFdelaytime*>(windows->Fdelaytime.get());
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->SpinEdit1->value(), 800);  // absent: the dialog proposes 800
    EXPECT_EQ(dialog->ComboBox1->currentText(), QStringLiteral("32kHz 8Bit   Mono"));

    dialog->SpinEdit1->setValue(500);
    dialog->BitBtn1Click();
    EXPECT_EQ(lastMessage(), QStringLiteral("保存成功!"));
    // Index 30 is saved by BitBtn2. BitBtn3 then shows the default index 24 without saving, so the
    // stored value stays 30.
    dialog->ComboBox1->setCurrentIndex(30);
    dialog->BitBtn2Click();
    dialog->BitBtn3Click();  // 使用默认值: shown, not saved
    EXPECT_EQ(dialog->ComboBox1->currentIndex(), 24);
    ASSERT_GT(dialog->roles[0]->count(), 0);
    const QString voice = dialog->roles[0]->itemText(dialog->roles[0]->count() - 1);
    // Role one gets the last voice in the list. Role two is cleared with index -1, which saves as
    // an empty string.
    dialog->roles[0]->setCurrentIndex(dialog->roles[0]->count() - 1);
    dialog->roles[1]->setCurrentIndex(-1);
    dialog->BitBtn4Click();

    EXPECT_EQ(prefs().readInt(core::pref::Delay2), 500);
    EXPECT_EQ(prefs().readInt(core::pref::Yinping), 30);
    EXPECT_EQ(prefs().readString(core::pref::reader1), voice);
    EXPECT_EQ(prefs().readString(core::pref::reader2), QString());
    // The role's caption in the editor's menu follows.
    EXPECT_EQ(speaker->findChild<QAction*>(QStringLiteral("Nreader1"))->text(),
              QStringLiteral("[角色&1]") + voice);

    // The controls are changed while the dialog is hidden, so only a reload on show() can bring
    // back 500, 30 and the chosen voice.
    dialog->hide();
    dialog->ComboBox1->setCurrentIndex(0);
    dialog->roles[0]->setCurrentIndex(-1);
    dialog->show();  // loads again
    EXPECT_EQ(dialog->SpinEdit1->value(), 500);
    EXPECT_EQ(dialog->ComboBox1->currentIndex(), 30);
    EXPECT_EQ(dialog->roles[0]->currentText(), voice);
}

TEST_F(SpeechSettingsTest, AddMarkChecksAndStoresQuotesAsTyped) {
    auto* add = static_cast<speechsettings::TFaddbiaodian*>(windows->Faddbiaodian.get());
    core::Dataset& marks = windows->DM->q_delaytime();
    const int before = marks.recordCount();
    // Two symbols that must be refused, each paired with the message expected for it: an empty
    // symbol, and one that contains ※.
    const struct {
        const char* symbol;
        const char* message;
    } refused[] = {{"", "请输入标点符号!"}, {"※,", "该符号为系统功能符号，不能添加!"}};
    for (const auto& r : refused) {
        add->Edit2->setText(QString::fromUtf8(r.symbol));
        add->BitBtn1Click();
        EXPECT_EQ(lastMessage(), QString::fromUtf8(r.message));
    }
    add->Edit1->setText(QStringLiteral("单引号"));
    add->Edit2->setText(QStringLiteral("'"));
    add->SpinEdit1->setValue(500);
    add->BitBtn1Click();
    // The dataset is requeried before counting so that it sees the row the dialog stored.
    ASSERT_TRUE(marks.requery());
    EXPECT_EQ(marks.recordCount(), before + 1);
    ASSERT_TRUE(marks.locate(QStringLiteral("descript"), QStringLiteral("'")));
    EXPECT_EQ(marks.field(QStringLiteral("delaytime")).toInt(), 500);

    // Saving the pause page puts the new mark into force: "'" now ends a segment.
    auto* dialog = static_cast<speechsettings::TFdelaytime*>(windows->Fdelaytime.get());
    dialog->show();
    dialog->BitBtn1Click();
    EXPECT_EQ(speech::getdelaystring(marks).pauseOf(QLatin1Char('\'')), 500);
}

TEST_F(SpeechSettingsTest, ReadingPauseGroupSaves) {
    // The ※ row carries the same caption and note as the settings dialog.
    QStringList labels;
    for (const QLabel* l :
         speaker->findChild<QWidget*>(QStringLiteral("GroupBox6"))->findChildren<QLabel*>())
        labels << l->text();
    // Both labels are matched with their trailing spaces. On failure, every label is printed,
    // joined by "|".
    EXPECT_TRUE(labels.contains(QStringLiteral("\"※\" 符号延时毫秒数  ")))
        << labels.join('|').toStdString();
    EXPECT_TRUE(
        labels.contains(QStringLiteral("注意：句中出现该符号，便会延迟。1毫秒=1/1000秒。 ")));
    // The check box and both sliders are set before BitBtn6, which stores Isdealy, Delay1 and
    // Delay2 together.
    speaker->chk_delay1->setChecked(true);
    speaker->S_delay1->setValue(1200);
    speaker->S_delay2->setValue(700);
    speaker->findChild<QPushButton*>(QStringLiteral("BitBtn6"))->click();
    EXPECT_EQ(lastMessage(), QStringLiteral("保存成功!"));
    EXPECT_TRUE(prefs().readBool(core::pref::Isdealy));
    EXPECT_EQ(prefs().readInt(core::pref::Delay1), 1200);
    EXPECT_EQ(prefs().readInt(core::pref::Delay2), 700);
}

TEST_F(SpeechSettingsTest, DateChooserCaptionsChoiceAndInsert) {
    speaker->findChild<QToolButton*>(QStringLiteral("SB_time"))->click();
    auto* dates = static_cast<speechsettings::Tfdateformat*>(windows->fdateformat.get());
    ASSERT_TRUE(dates->isVisible());
    const QDateTime now = clock.now();
    // Option i is captioned with format i + 1, so options[3] below stands for format 4.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dates->options[i]->text(), speech::formatDate(now, i + 1).value()) << i;
    EXPECT_TRUE(dates->options[0]->isChecked());
    EXPECT_EQ(dates->Label2->text(),
              QStringLiteral("默认格式是：") + speech::formatDate(now, 1).value());

    // Clicking an option changes datetimetype for this run only. The preference keeps 1 until
    // BitBtn1Click saves 4.
    dates->options[3]->click();
    EXPECT_EQ(speaker->datetimetype, 4);  // for this run
    EXPECT_EQ(prefs().readInt(core::pref::Datetimetype), 1);
    dates->BitBtn1Click();
    EXPECT_EQ(prefs().readInt(core::pref::Datetimetype), 4);
    speaker->Memo1->setPlainText(QStringLiteral("今天是"));
    speaker->Memo1->moveCursor(QTextCursor::End);
    // BitBtn2Click inserts the %Date% mark at the caret, which was moved to the end of the text.
    dates->BitBtn2Click();
    EXPECT_EQ(speaker->Memo1->toPlainText(), QStringLiteral("今天是%Date%"));
}

TEST_F(SpeechSettingsTest, MarkInsertionAtTheCaret) {
    // Whenever the Finsertrate dialog opens, the script enters -3 and accepts.
    prompter.setDialogScript(QStringLiteral("Finsertrate"), [](QDialog& d) {
        static_cast<plans::TValueDialog&>(d).setValue(-3);
        return int(QDialog::Accepted);
    });
    speaker->Memo1->setPlainText(QStringLiteral("前后"));
    QTextCursor c = speaker->Memo1->textCursor();
    // Position 1 lies between the two characters. Each mark is inserted at the caret, and the next
    // mark follows it.
    c.setPosition(1);
    speaker->Memo1->setTextCursor(c);
    speaker->findChild<QAction*>(QStringLiteral("N70"))->trigger();
    EXPECT_EQ(speaker->Memo1->toPlainText(), QStringLiteral("前【语速-3】后"));
    speaker->findChild<QAction*>(QStringLiteral("N61"))->trigger();
    speaker->findChild<QAction*>(QStringLiteral("Nreader2"))->trigger();
    EXPECT_EQ(speaker->Memo1->toPlainText(), QStringLiteral("前【语速-3】※【角色2】后"));
    // N72's dialog ends rejected, so the text is exactly what it was before.
    speaker->findChild<QAction*>(QStringLiteral("N72"))->trigger();  // rejected: nothing
    EXPECT_EQ(speaker->Memo1->toPlainText(), QStringLiteral("前【语速-3】※【角色2】后"));

    // With text selected the mark goes before it; the selection is kept, whole and selected.
    speaker->Memo1->setPlainText(QStringLiteral("甲乙丙"));
    c = speaker->Memo1->textCursor();
    // One character is selected from position 1 to 2. The mark goes before it, and that same
    // character must still be the selection afterwards.
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    speaker->Memo1->setTextCursor(c);
    speaker->findChild<QAction*>(QStringLiteral("N61"))->trigger();
    EXPECT_EQ(speaker->Memo1->toPlainText(), QStringLiteral("甲※乙丙"));
    EXPECT_EQ(speaker->Memo1->textCursor().selectedText(), QStringLiteral("乙"));
}

}  // namespace
