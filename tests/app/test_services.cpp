// Backup, restore and the autostart entry through the main window's commands.
#include "appfixture.h"

#include "platform/store/database.h"
#include "platform/system/autostart.h"
#include "speaker/app/mainwindow.h"
#include "speaker/broadcast/textscheduler.h"
#include "speaker/core/dm.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QTableView>

namespace {

class ServicesTest : public AppTest {
protected:
    void SetUp() override {
        installDatabase();
        services.autostartDir = dir.filePath(QStringLiteral("home/.config/autostart"));
        services.programPath = dir.filePath(QStringLiteral("my programs/speaker"));
    }
    app::Tf_speaker& window() { return *windows->f_speaker; }
    int todayRows() { return window().SGrid1->model()->rowCount(); }
    QString backupFolder() { return services.programFile(QStringLiteral("backup")); }
    platform::Autostart entry() {
        return platform::Autostart(services.autostartDir, QStringLiteral("quilla-speaker.desktop"));
    }
};

// Round trip through the commands: back up, delete every plan, restore the file, and expect
// today's list to return to its old row count with no restart. The restore's question, its trace,
// its success message and the saved copy of the replaced data are checked along the way.
TEST_F(ServicesTest, RestoredBackupBringsThePlansBackIntoTodaysListAtOnce) {
    start();
    const int rows = todayRows();
    // With zero rows the final comparison would pass without proving anything, so at least one
    // plan must be due today.
    ASSERT_GT(rows, 0);
    window().backupData();
    const QString file = QDir(backupFolder()).filePath(QStringLiteral("draft20261214.mbk"));
    ASSERT_TRUE(QFile::exists(file));
    ASSERT_EQ(trace.events(QStringLiteral("backup")).size(), 1u);
    ASSERT_FALSE(prompter.shown().empty());
    EXPECT_EQ(prompter.shown().back().text,
              QStringLiteral("数据备份在：\n            ") + QDir::toNativeSeparators(file));

    // The plans are deleted and the list rebuilt: nothing left today.
    ASSERT_TRUE(windows->DM->conn1().exec(QStringLiteral("delete from draft")));
    // The grid only shows the SQL delete once the dataset is requeried and the scheduler rebuilds
    // today's list, so the zero check depends on both calls.
    ASSERT_TRUE(windows->DM->Q_draft().requery());
    window().textScheduler()->gettodaydata();
    ASSERT_EQ(todayRows(), 0);

    // The prompter answers the restore's file dialog with the backup. Its shown list is cleared so
    // that front() below is the restore's first message, the question.
    prompter.queueFiles({file});
    prompter.clearShown();
    window().restoreData();
    EXPECT_EQ(todayRows(), rows);
    EXPECT_EQ(windows->DM->Q_draft().recordCount(), rows);
    ASSERT_EQ(trace.events(QStringLiteral("restore")).size(), 1u);
    ASSERT_FALSE(prompter.shown().empty());
    EXPECT_EQ(prompter.shown().front().caption, QStringLiteral("询问"));
    // Enter pressed by habit answers No.
    EXPECT_EQ(prompter.shown().front().defaultButton, QMessageBox::No);
    // The loop keeps the value from the last traced message with the question's caption, and that
    // value must record "no" as its default.
    bool traced = false;
    for (const auto& e : trace.events(QStringLiteral("message")))
        if (e.value(QStringLiteral("caption")).toString() == QStringLiteral("询问"))
            traced = e.value(QStringLiteral("default")).toString() == QStringLiteral("no");
    EXPECT_TRUE(traced);
    EXPECT_EQ(prompter.shown().back().text, QStringLiteral("数据还原成功!"));
    // The replaced data was kept beside the backups.
    EXPECT_EQ(QDir(backupFolder())
                  .entryList({QStringLiteral("draft_before_restore_*.mbk")}, QDir::Files)
                  .size(),
              1);
}

// A file that has the backup extension but holds only "hello" is refused with the message, and no
// restore event is traced. Afterwards the live database still answers a requery and rebuilds
// today's list with the same count.
TEST_F(ServicesTest, ForeignFileIsRefusedAndTheLiveDatabaseStaysOpen) {
    start();
    const int rows = todayRows();
    const QString foreign = dir.filePath(QStringLiteral("notes.mbk"));
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
    f.close();
    prompter.queueFiles({foreign});
    prompter.clearShown();
    window().restoreData();
    ASSERT_FALSE(prompter.shown().empty());
    EXPECT_TRUE(prompter.shown().back().text.startsWith(
        QStringLiteral("所选文件不是本软件的备份数据，数据没有还原。")));
    EXPECT_TRUE(trace.events(QStringLiteral("restore")).empty());
    EXPECT_TRUE(windows->DM->Q_draft().requery());
    window().textScheduler()->gettodaydata();
    EXPECT_EQ(todayRows(), rows);
}

// Two refused attempts in a row. The first answers No to the question. The second meets the
// password dialog set up with a wrong entry just before it.
TEST_F(ServicesTest, RestoreAnsweredNoOrWithoutPasswordChangesNothing) {
    start();
    window().backupData();
    ASSERT_TRUE(windows->DM->conn1().exec(QStringLiteral("delete from draft")));
    const QString file = QDir(backupFolder()).filePath(QStringLiteral("draft20261214.mbk"));
    prompter.queueFiles({file});
    prompter.queueAnswer(false);
    window().restoreData();
    typeAtPasswordDialog(QStringLiteral("wrong"));
    prompter.queueFiles({file});
    window().restoreData();
    EXPECT_TRUE(trace.events(QStringLiteral("restore")).empty());
    EXPECT_TRUE(windows->DM->Q_draft().requery());
    // The delete made before both attempts still holds: zero records means neither attempt put the
    // backed-up plans back.
    EXPECT_EQ(windows->DM->Q_draft().recordCount(), 0);
}

// An entry aimed at another program path is planted before start, so the check box must show it.
// Saving with the box untouched rewrites the entry with this program's path. Unchecking and saving
// removes it, and the trace holds one "on" event and then one "off" event.
TEST_F(ServicesTest, AutostartBoxShowsTheEntryAndSavingWritesOrRemovesIt) {
    QString error;
    ASSERT_TRUE(
        entry().enable(QStringLiteral("/elsewhere/speaker"), QStringLiteral("Quilla"), &error));
    start();
    EXPECT_TRUE(window().CheckBox7->isChecked());
    window().saveAutostart();  // untouched: the entry is written again, not removed
    EXPECT_TRUE(entry().exists());
    QFile f(entry().entryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The program path contains a space, so the Exec line must wrap it in double quotes.
    EXPECT_TRUE(f.readAll().contains(
        (QStringLiteral("\nExec=\"") + services.programPath + QStringLiteral("\"\n")).toUtf8()));
    window().CheckBox7->setChecked(false);
    window().saveAutostart();
    EXPECT_FALSE(entry().exists());
    const auto events = trace.events(QStringLiteral("autostart"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].value(QStringLiteral("on")).toBool());
    EXPECT_FALSE(events[1].value(QStringLiteral("on")).toBool());
}

// Default_Voice is written before start so the window reads 80. readOuts skips the scale-end
// labels "0" and "100" and expects exactly one remaining label. That label follows the slider from
// "(80)" to "(35)".
TEST_F(ServicesTest, ComputerVolumeHasOneReadOut) {
    core::Preferences(services.iniPath()).writeInt(core::pref::Default_Voice, 80);
    start();
    auto readOuts = [&] {
        QStringList texts;
        for (const QLabel* l :
             window().findChild<QGroupBox*>(QStringLiteral("GroupBox5"))->findChildren<QLabel*>())
            if (l->text() != QStringLiteral("0") && l->text() != QStringLiteral("100"))
                texts << l->text();
        return texts;
    };
    EXPECT_EQ(readOuts(), QStringList{QStringLiteral("(80)")});
    window().TrackBar5->setValue(35);
    EXPECT_EQ(readOuts(), QStringList{QStringLiteral("(35)")});
}

}  // namespace
