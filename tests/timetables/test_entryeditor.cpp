// The entry editor fschplaymp3: its controls, the checks of 增加列表, what an added entry
// stores, and in-place changes in its grid with the store's time checks.
#include "timetablesfixture.h"

#include "speaker/timetables/entriesmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>

namespace {

using timetables::EntriesModel;
// This is the timetable the editor shows in these tests. It starts empty, so each add check can
// count exactly the rows it stored.
const QString kTable = QStringLiteral("测试表");

class EntryEditor : public TimetablesTest {
protected:
    void SetUp() override {
        TimetablesTest::SetUp();
        editor->setSchname(kTable);
        editor->FormShow();
        editor->show();
    }
    // The grid's model maps columns to the fields listed in `core::entryColumns()`.
    QAbstractItemModel* grid() { return editor->DBGrid1->model(); }
    QModelIndex cell(int row, int column) { return grid()->index(row, column); }
};

TEST_F(EntryEditor, ShowingSetsTheCaptionTheTimeBoxesAndTheDefaults) {
    EXPECT_EQ(editor->windowTitle(), kTable);
    // Now is 09:15:20: start in 30 minutes, end in 35.
    EXPECT_EQ(editor->TimeEdit1->time().toString("hh:mm:ss"), "09:45:20");
    EXPECT_EQ(editor->TimeEdit2->time().toString("hh:mm:ss"), "09:50:20");
    EXPECT_EQ(editor->TimeEdit1->text(), "09:45:20");
    EXPECT_EQ(editor->edit1->count(), 21);
    EXPECT_EQ(editor->edit1->currentText(), "");
    const QList<bool> days{true, true, true, true, true, false, false};
    const QList<QCheckBox*> boxes{editor->CheckBox1, editor->CheckBox2, editor->CheckBox3,
                                  editor->CheckBox4, editor->CheckBox5, editor->CheckBox6,
                                  editor->CheckBox7};
    // Monday to Friday are ticked by default and the weekend is not; `<< d` names the failing
    // day's index.
    for (int d = 0; d < 7; ++d) EXPECT_EQ(boxes[d]->isChecked(), days[d]) << d;
    EXPECT_TRUE(editor->RB1->isChecked());
    EXPECT_TRUE(editor->btn_open->isEnabled());
    EXPECT_FALSE(editor->Comb1->isEnabled());
    EXPECT_FALSE(editor->btn_folder->isEnabled());
    EXPECT_EQ(editor->Comb2->currentText(), "全天侯");
    EXPECT_EQ(editor->SpinEdit1->value(), 100);
    EXPECT_EQ(editor->SpinEdit1->minimum(), 25);
    EXPECT_EQ(editor->Btn_close->text(), "退    出");
    EXPECT_FALSE(editor->mp3_player->isEnabled());
    EXPECT_FALSE(editor->mp3_stop->isEnabled());
    // Showing again at another time sets the boxes afresh.
    clock.advance(3600 * 1000);
    editor->FormShow();
    EXPECT_EQ(editor->TimeEdit1->text(), "10:45:20");
}

TEST_F(EntryEditor, TheTimeBoxesWrapPastMidnight) {
    // 23:40:00 plus 30 minutes is 00:10:00, and plus 35 minutes is 00:15:00. The boxes hold only a
    // time, so they wrap to the next day's clock.
    clock.setWallTime(QDateTime(QDate(2026, 12, 14), QTime(23, 40, 0)));
    editor->FormShow();
    EXPECT_EQ(editor->TimeEdit1->text(), "00:10:00");
    EXPECT_EQ(editor->TimeEdit2->text(), "00:15:00");
}

struct ModeCase {
    const char* label;
    // The number picks from the test's radio array as `radios[radio - 1]`.
    int radio;  // 1..3
    bool open, list, folder;
};

class Modes : public EntryEditor, public ::testing::WithParamInterface<ModeCase> {};

// Each mode enables its own controls; with an empty music list every choice warns, and the
// mode still changes.
TEST_P(Modes, EnableTheirControlsAndWarnOfAnEmptyMusicList) {
    const ModeCase& c = GetParam();
    ASSERT_TRUE(dm->conn1().exec("delete from filelist"));  // the shipped list is not empty
    // Clicking RB3 first makes the later click on RB1 a real change. `clearShown` then throws away
    // the warning from this setup click, so only the parametrised click's message is checked.
    editor->RB3->click();
    prompter.clearShown();
    QRadioButton* radios[3] = {editor->RB1, editor->RB2, editor->RB3};
    radios[c.radio - 1]->click();
    EXPECT_EQ(messages(), QStringList{"列表框没有音乐，请增加!"});
    EXPECT_TRUE(radios[c.radio - 1]->isChecked());
    EXPECT_EQ(editor->btn_open->isEnabled(), c.open);
    EXPECT_EQ(editor->Comb1->isEnabled(), c.list);
    EXPECT_EQ(editor->btn_folder->isEnabled(), c.folder);
}

INSTANTIATE_TEST_SUITE_P(EntryEditor, Modes,
                         ::testing::Values(ModeCase{"File", 1, true, false, false},
                                           ModeCase{"MusicList", 2, false, true, false},
                                           ModeCase{"Folder", 3, false, true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(EntryEditor, WithMusicInTheListTheModesDoNotWarn) {
    platform::Database& db = dm->conn1();
    // A single row makes the music list non-empty, and that is enough to silence the warning.
    ASSERT_TRUE(db.exec("insert into filelist (filename, filepath) values ('a.mp3', '/m/a.mp3')"));
    editor->RB2->click();
    EXPECT_TRUE(messages().isEmpty());
}

struct AddCase {
    const char* label;
    QString subject;
    QString start, end;
    int radio;
    QString file, folder;
    bool anyDay;
    // An empty message means the entry must be stored; otherwise this exact single message is
    // expected and nothing is stored.
    QString message;  // empty: stored
    platform::MessageKind kind;
};

class AddChecks : public EntryEditor, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddChecks, RefuseInOrderOrStore) {
    const AddCase& c = GetParam();
    editor->edit1->setEditText(c.subject);
    editor->TimeEdit1->setTime(QTime::fromString(c.start, "hh:mm:ss"));
    editor->TimeEdit2->setTime(QTime::fromString(c.end, "hh:mm:ss"));
    QRadioButton* radios[3] = {editor->RB1, editor->RB2, editor->RB3};
    radios[c.radio - 1]->setChecked(true);
    editor->statusPanel->setText(c.file);
    editor->Edit2->setText(c.folder);
    // Only boxes whose object name starts with "CheckBox" are the day boxes, and clearing all of
    // them leaves no day chosen.
    if (!c.anyDay)
        for (QCheckBox* b : editor->findChildren<QCheckBox*>())
            if (b->objectName().startsWith("CheckBox")) b->setChecked(false);
    editor->Btn_addClick();
    if (c.message.isEmpty()) {
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_EQ(entryCount(kTable), 1);
        EXPECT_EQ(grid()->rowCount(), 1);
    } else {
        // This is an ASSERT so that `front()` below never runs on an empty list.
        ASSERT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(prompter.shown().front().kind, c.kind);
        EXPECT_EQ(entryCount(kTable), 0);
        EXPECT_EQ(grid()->rowCount(), 0);
    }
}

const QString kSong = QStringLiteral("/music/上课 铃.mp3");
using K = platform::MessageKind;
// These cases show the order of the checks. SubjectFirst breaks the subject, the times, the file
// and the days at once, yet only the subject is reported. A subject or path made only of blanks
// counts as empty. Equal times are refused here, although the grid accepts them. List mode needs
// no file.
INSTANTIATE_TEST_SUITE_P(
    EntryEditor, AddChecks,
    ::testing::Values(AddCase{"NoSubject", "  ", "08:00:00", "08:00:30", 1, kSong, "", true,
                              "请输入主题内容!", K::Information},
                      AddCase{"EqualTimes", "上课", "08:00:00", "08:00:00", 1, kSong, "", true,
                              "开始时间不能大于结束时间，请重新输入时间范围!", K::Warning},
                      AddCase{"EndBeforeStart", "上课", "08:00:01", "08:00:00", 1, kSong, "", true,
                              "开始时间不能大于结束时间，请重新输入时间范围!", K::Warning},
                      AddCase{"NoFile", "上课", "08:00:00", "08:00:30", 1, " ", "", true,
                              "请选择所需播放的歌曲!", K::Warning},
                      AddCase{"NoFolder", "上课", "08:00:00", "08:00:30", 3, "", " ", true,
                              "请选择所播放的目录!", K::Warning},
                      AddCase{"NoDay", "上课", "08:00:00", "08:00:30", 1, kSong, "", false,
                              "请选择播音日期!", K::Warning},
                      AddCase{"SubjectFirst", "", "08:00:00", "07:00:00", 1, "", "", false,
                              "请输入主题内容!", K::Information},
                      AddCase{"File", "上课", "08:00:00", "08:00:01", 1, kSong, "", true, "",
                              K::Warning},
                      AddCase{"MusicListNeedsNoFile", "午间", "12:00:00", "12:20:00", 2, "", "",
                              true, "", K::Warning},
                      AddCase{"Folder", "放学", "17:00:00", "17:05:00", 3, "", "/srv/音乐", true,
                              "", K::Warning}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(EntryEditor, AFileEntryStoresEveryField) {
    editor->edit1->setEditText(QStringLiteral(" 第一节上课"));
    editor->TimeEdit1->setTime(QTime(7, 55, 0));
    editor->TimeEdit2->setTime(QTime(7, 55, 30));
    // CheckBox1 is Monday and CheckBox7 is Sunday, as the stored "Monday" and "Sunday" values
    // below show.
    editor->CheckBox1->setChecked(false);
    editor->CheckBox7->setChecked(true);
    editor->chk_dump->setChecked(true);
    // Index 2 of the weather box is stored as "仅雨天".
    editor->Comb2->setCurrentIndex(2);
    editor->SpinEdit1->setValue(60);
    prompter.queueFiles({kSong});
    editor->btn_open->click();
    EXPECT_EQ(editor->statusPanel->text(), kSong);
    // The padded schedule name is trimmed before it is stored, since the entry is counted under
    // the plain `kTable`; the subject below keeps its leading blank.
    editor->setSchname(QStringLiteral(" ") + kTable + QStringLiteral(" "));
    editor->Btn_add->click();
    EXPECT_EQ(editor->statusPanel->text(), "");  // cleared for the next entry
    ASSERT_EQ(entryCount(kTable), 1);
    auto one = [&](const char* field) { return entryField(kTable, field).front(); };
    EXPECT_EQ(one("name").toString(), " 第一节上课");
    EXPECT_EQ(one("filepath").toString(), kSong);
    EXPECT_EQ(one("playmodel").toString(), "单曲播放");
    // Ticked flags are stored as -1 and unticked ones as 0.
    EXPECT_EQ(one("dumpplay").toInt(), -1);
    EXPECT_EQ(one("playtime").toString(), "07:55:00");
    EXPECT_EQ(one("endtime").toString(), "07:55:30");
    EXPECT_EQ(one("txtplay").toInt(), 0);
    EXPECT_EQ(one("isstop").toInt(), -1);
    EXPECT_EQ(one("weather").toString(), "仅雨天");
    EXPECT_EQ(one("voice").toInt(), 60);
    EXPECT_EQ(one("Monday").toInt(), 0);
    EXPECT_EQ(one("Friday").toInt(), -1);
    EXPECT_EQ(one("Saturday").toInt(), 0);
    EXPECT_EQ(one("Sunday").toInt(), -1);
    // The grid shows the new row as the current one.
    EXPECT_EQ(editor->DBGrid1->currentIndex().row(), 0);
}

TEST_F(EntryEditor, ListAndFolderEntriesAreStoredWithoutLoop) {
    editor->chk_dump->setChecked(true);
    editor->edit1->setEditText(QStringLiteral("午间音乐"));
    editor->RB2->click();
    // In list mode, index 1 of Comb1 is stored as "随机播放" and index 0 as "顺序播放".
    editor->Comb1->setCurrentIndex(1);
    editor->Btn_addClick();
    // Each new entry starts from the form's defaults: the topic is typed again.
    editor->edit1->setEditText(QStringLiteral("午间音乐"));
    editor->RB3->click();
    prompter.queueFolder(QStringLiteral("/srv/铃声 目录"));
    editor->btn_folder->click();
    EXPECT_EQ(editor->Edit2->text(), "/srv/铃声 目录");
    editor->Comb1->setCurrentIndex(0);
    editor->TimeEdit1->setTime(QTime(10, 0, 0));
    editor->TimeEdit2->setTime(QTime(10, 5, 0));
    editor->Btn_addClick();
    ASSERT_EQ(entryCount(kTable), 2);
    QVariantList files = entryField(kTable, "filepath");
    QVariantList models = entryField(kTable, "playmodel");
    // The list entry starts at 09:45:20 (the box's default), the folder at 10:00:00.
    EXPECT_EQ(files[0].toString(), "播放列表框音乐");
    EXPECT_EQ(models[0].toString(), "随机播放");
    EXPECT_EQ(files[1].toString(), "目录/srv/铃声 目录");
    EXPECT_EQ(models[1].toString(), "顺序播放");
    // Both entries store 0 here even though `chk_dump` was ticked before they were added.
    for (const QVariant& loop : entryField(kTable, "dumpplay")) EXPECT_EQ(loop.toInt(), 0);
    // The loop can be ticked later in the grid.
    const int row = grid()->rowCount() - 1;
    // Ticking the grid's loop cell writes -1 to "dumpplay" of that row.
    EXPECT_TRUE(grid()->setData(cell(row, EntriesModel::ColLoop), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(entryField(kTable, "dumpplay")[1].toInt(), -1);
}

struct GridTimeCase {
    const char* label;
    int column;
    QString typed;
    QString message;  // empty: stored
};

class GridTimes : public EntryEditor, public ::testing::WithParamInterface<GridTimeCase> {};

// The stored entry 08:00:00 to 08:00:30, changed in place.
TEST_P(GridTimes, AreCheckedBeforeTheyAreStored) {
    const GridTimeCase& c = GetParam();
    editor->edit1->setEditText(QStringLiteral("上课铃"));
    editor->TimeEdit1->setTime(QTime(8, 0, 0));
    editor->TimeEdit2->setTime(QTime(8, 0, 30));
    editor->RB2->setChecked(true);
    editor->Btn_addClick();
    prompter.clearShown();
    // `setData` returns whether the time check let the value be stored.
    const bool stored = grid()->setData(cell(0, c.column), c.typed);
    // `entryColumns` gives the dataset field behind each grid column, so the stored value can be
    // read by field name.
    const QString field = core::entryColumns()[std::size_t(c.column)].field;
    if (c.message.isEmpty()) {
        EXPECT_TRUE(stored);
        EXPECT_TRUE(messages().isEmpty());
        // The stored value is the typed text trimmed, so " 09:00:00 " is stored as "09:00:00".
        EXPECT_EQ(entryField(kTable, field).front().toString(), c.typed.trimmed());
    } else {
        EXPECT_FALSE(stored);
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(entryField(kTable, "playtime").front().toString(), "08:00:00");
        EXPECT_EQ(entryField(kTable, "endtime").front().toString(), "08:00:30");
        // Escape drops a change the check refused; the grid shows the stored value again.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->DBGrid1, &esc);
        EXPECT_EQ(dm->Q_mp3().state(), core::Dataset::State::Browse);
        EXPECT_EQ(cell(0, c.column).data().toString(),
                  c.column == EntriesModel::ColPlaytime ? "08:00:00" : "08:00:30");
    }
}

const QString kFormat = QStringLiteral("开始时间或结束时间格式不对! 按ESC取消");
const QString kOrder = QStringLiteral("开始时间不能大于结束时间! 按ESC取消");
// Only hours 0–23, minutes and seconds 0–59 in the "hh:mm:ss" form pass the format check. A start
// equal to the end passes; 08:00:31 is after the stored end of 08:00:30, so it fails the order
// check.
INSTANTIATE_TEST_SUITE_P(
    EntryEditor, GridTimes,
    ::testing::Values(
        GridTimeCase{"Valid", EntriesModel::ColPlaytime, "07:59:00", ""},
        GridTimeCase{"EqualTimesPass", EntriesModel::ColEndtime, "08:00:00", ""},
        GridTimeCase{"BlanksAroundAreDropped", EntriesModel::ColEndtime, " 09:00:00 ", ""},
        GridTimeCase{"HourTooBig", EntriesModel::ColPlaytime, "24:00:00", kFormat},
        GridTimeCase{"MinuteTooBig", EntriesModel::ColEndtime, "08:60:00", kFormat},
        GridTimeCase{"SecondTooBig", EntriesModel::ColEndtime, "08:00:60", kFormat},
        GridTimeCase{"HalfTypedMask", EntriesModel::ColPlaytime, "08:3:", kFormat},
        GridTimeCase{"NotDigits", EntriesModel::ColPlaytime, "ab:cd:ef", kFormat},
        GridTimeCase{"WrongSeparator", EntriesModel::ColPlaytime, "08-00-00", kFormat},
        GridTimeCase{"StartAfterEnd", EntriesModel::ColPlaytime, "08:00:31", kOrder},
        GridTimeCase{"EndBeforeStart", EntriesModel::ColEndtime, "07:00:00", kOrder}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(EntryEditor, OtherColumnsAreChangedInPlace) {
    // `kSummer` is a timetable that already holds rows in the staged database, so row 0 exists.
    editor->setSchname(kSummer);
    editor->FormShow();
    ASSERT_GT(grid()->rowCount(), 0);
    EXPECT_TRUE(grid()->setData(cell(0, EntriesModel::ColName), QStringLiteral("起床铃")));
    EXPECT_TRUE(grid()->setData(cell(0, EntriesModel::ColWeather), QStringLiteral("仅晴天")));
    EXPECT_TRUE(grid()->setData(cell(0, EntriesModel::ColVolume), 55));
    EXPECT_TRUE(grid()->setData(cell(0, EntriesModel::ColSunday), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(entryField(kSummer, "name").front().toString(), "起床铃");
    EXPECT_EQ(entryField(kSummer, "weather").front().toString(), "仅晴天");
    EXPECT_EQ(entryField(kSummer, "voice").front().toInt(), 55);
    // The stored -1 is shown as `Qt::Checked`.
    EXPECT_EQ(entryField(kSummer, "Sunday").front().toInt(), -1);
    EXPECT_EQ(cell(0, EntriesModel::ColSunday).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // "No" is never edited.
    EXPECT_FALSE(grid()->flags(cell(0, EntriesModel::ColNo)) & Qt::ItemIsEditable);
}

TEST_F(EntryEditor, AWeatherOutsideThePickListShowsAsTheFirstChoice) {
    editor->setSchname(kSummer);
    editor->FormShow();
    platform::Database& db = dm->conn1();
    // The row with id 1 is assumed to be row 0 of the grid. An empty weather is not one of the
    // pick-list choices.
    ASSERT_TRUE(db.exec("update sch_det set weather='' where id=1"));
    // The grid is reloaded, so the update made straight in the database is shown.
    timetables::getgriddata(*dm, kSummer);
    // The display role shows the first choice, while the edit role keeps the stored empty value.
    EXPECT_EQ(cell(0, EntriesModel::ColWeather).data().toString(), "全天侯");
    EXPECT_EQ(cell(0, EntriesModel::ColWeather).data(Qt::EditRole).toString(), "");
}

TEST_F(EntryEditor, FileAndModeColumnsAreLockedAndShadedUntilUnlocked) {
    editor->setSchname(kSummer);
    editor->FormShow();
    for (int column : {int(EntriesModel::ColFile), int(EntriesModel::ColPlaymodel)}) {
        EXPECT_FALSE(grid()->flags(cell(0, column)) & Qt::ItemIsEditable);
        // While locked, the cells are shaded in this colour and refuse edits; unlocking removes
        // the shade and allows edits.
        EXPECT_EQ(cell(0, column).data(Qt::BackgroundRole).value<QColor>(),
                  QColor(0xC0, 0xDC, 0xC0));
    }
    // While the column is locked, `setData` is refused as well, not just editing in the view.
    EXPECT_FALSE(grid()->setData(cell(0, EntriesModel::ColFile), QStringLiteral("/x.wav")));
    editor->N_unlock->trigger();
    for (int column : {int(EntriesModel::ColFile), int(EntriesModel::ColPlaymodel)}) {
        EXPECT_TRUE(grid()->flags(cell(0, column)) & Qt::ItemIsEditable);
        EXPECT_FALSE(cell(0, column).data(Qt::BackgroundRole).isValid());
    }
    EXPECT_TRUE(grid()->setData(cell(0, EntriesModel::ColFile), QStringLiteral("/x.wav")));
    EXPECT_EQ(entryField(kSummer, "filepath").front().toString(), "/x.wav");
    // Every showing locks them again.
    editor->FormShow();
    EXPECT_FALSE(grid()->flags(cell(0, EntriesModel::ColFile)) & Qt::ItemIsEditable);
}

TEST_F(EntryEditor, TheFileButtonSetsTheFileOfItsRowAndKeepsTheMode) {
    editor->setSchname(kSummer);
    editor->FormShow();
    const int row = 6;  // 中午: the music list
    editor->DBGrid1->setCurrentIndex(cell(row, EntriesModel::ColFile));
    const QString mode = cell(row, EntriesModel::ColPlaymodel).data().toString();
    prompter.queueFiles({QStringLiteral("/bells/午休.wav")});
    editor->chooseRowFile();
    EXPECT_EQ(cell(row, EntriesModel::ColFile).data().toString(), "/bells/午休.wav");
    EXPECT_EQ(entryField(kSummer, "filepath")[row].toString(), "/bells/午休.wav");
    EXPECT_EQ(cell(row, EntriesModel::ColPlaymodel).data().toString(), mode);
    EXPECT_EQ(cell(row, EntriesModel::ColFile).data(Qt::ToolTipRole).toString(),
              "点击选择音乐文件");
    // Cancelled: nothing changes.
    editor->chooseRowFile();
    EXPECT_EQ(entryField(kSummer, "filepath")[row].toString(), "/bells/午休.wav");
}

TEST_F(EntryEditor, ArrowingDownFromTheLastRowAddsNoRow) {
    editor->setSchname(kSummer);
    editor->FormShow();
    const int rows = grid()->rowCount();
    editor->DBGrid1->setCurrentIndex(cell(rows - 1, 1));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->DBGrid1, &down);
    // The row count and the Browse state show that the Down key did not start a new row.
    EXPECT_EQ(grid()->rowCount(), rows);
    EXPECT_EQ(editor->DBGrid1->currentIndex().row(), rows - 1);
    EXPECT_EQ(dm->Q_mp3().state(), core::Dataset::State::Browse);
}

TEST_F(EntryEditor, TheGridFollowsTheCursorAndDeletesTheCurrentEntry) {
    editor->setSchname(kSummer);
    editor->FormShow();
    const int before = entryCount(kSummer);
    editor->DBGrid1->setCurrentIndex(cell(2, 1));
    // Making a grid row current moves the dataset's cursor to the same row, so the delete acts on
    // that entry.
    EXPECT_EQ(dm->Q_mp3().row(), 2);
    const QVariant id = dm->Q_mp3().field("id");
    editor->N_delete->trigger();
    EXPECT_EQ(messages(), QStringList{"确信要删除该记录?"});
    EXPECT_EQ(entryCount(kSummer), before - 1);
    EXPECT_FALSE(entryField(kSummer, "id").contains(id));
    EXPECT_EQ(grid()->rowCount(), before - 1);
    // The active timetable changed: the bell grid is rebuilt.
    EXPECT_EQ(page.getsgrid2data, 1);
}

TEST_F(EntryEditor, ClosingDropsAChangeTheCheckRefused) {
    editor->setSchname(kSummer);
    editor->FormShow();
    EXPECT_FALSE(grid()->setData(cell(0, EntriesModel::ColPlaytime), QStringLiteral("99:99:99")));
    editor->Btn_close->click();
    EXPECT_EQ(dm->Q_mp3().state(), core::Dataset::State::Browse);
    // The refused "99:99:99" never reached the store, and closing leaves the first row's start at
    // 06:30:00.
    EXPECT_EQ(entryField(kSummer, "playtime").front().toString(), "06:30:00");
}

}  // namespace

// After an entry is stored the form is a new entry's: its defaults, the subject empty (typing
// does not add to the last subject), and the status bar says what was added.
TEST_F(EntryEditor, AfterAnEntryIsAddedTheFormStartsANewOne) {
    editor->edit1->setEditText(QStringLiteral("第一节上课"));
    editor->CheckBox7->setChecked(true);
    editor->RB2->click();
    editor->Comb1->setCurrentIndex(1);
    editor->SpinEdit1->setValue(60);
    editor->TimeEdit1->setTime(QTime(8, 0, 0));
    editor->TimeEdit2->setTime(QTime(8, 45, 0));
    // The form is filled with non-default values in every area, so each reset checked below is
    // visible.
    editor->Btn_addClick();
    ASSERT_EQ(entryCount(kTable), 1);
    EXPECT_EQ(
        editor->StatusBar1->currentMessage(),
        QStringLiteral("已增加“第一节上课” 08:00:00–08:45:00。下一条已恢复默认值，请输入主题"));
    EXPECT_EQ(editor->edit1->currentText(), QString());
    const QList<QCheckBox*> boxes{editor->CheckBox1, editor->CheckBox2, editor->CheckBox3,
                                  editor->CheckBox4, editor->CheckBox5, editor->CheckBox6,
                                  editor->CheckBox7};
    // Only Monday to Friday (indices 0–4) are ticked again, and Sunday's tick from before the add
    // is gone.
    for (int d = 0; d < 7; ++d) EXPECT_EQ(boxes[d]->isChecked(), d < 5) << d;
    EXPECT_TRUE(editor->RB1->isChecked());
    EXPECT_TRUE(editor->btn_open->isEnabled());
    EXPECT_FALSE(editor->Comb1->isEnabled());
    EXPECT_EQ(editor->SpinEdit1->value(), 100);
    // The start box goes back to the default of now plus 30 minutes, not to the 08:00:00 used for
    // the last entry.
    EXPECT_EQ(editor->TimeEdit1->text(), "09:45:20");
    // A click on 周日 now ticks it.
    editor->CheckBox7->click();
    EXPECT_TRUE(editor->CheckBox7->isChecked());
    // A file chosen for the next entry shows in place of the message.
    prompter.queueFiles({QStringLiteral("/srv/铃.mp3")});
    editor->btn_open->click();
    EXPECT_TRUE(editor->StatusBar1->currentMessage().isEmpty());
    EXPECT_EQ(editor->statusPanel->text(), QStringLiteral("/srv/铃.mp3"));
}
