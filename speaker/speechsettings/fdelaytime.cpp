/*
 * Builds the three-page speech settings dialog over the preferences and the break-mark dataset
 * from `dm_`. Page 1 shows the marks in a grid with a right-click menu to add, which goes through
 * the `addMark` hook, or to delete, and holds the ※ pause. Page 2 chooses the export audio format,
 * and page 3 picks a voice for each of six reading roles. `FormShow` runs on each showing and
 * loads all three pages from the preferences, then requeries the marks. Each page's save button
 * writes only its own keys, calls its hook with the new value, and then passes the preferences to
 * `services_.tellSaved`.
 */
#include "speaker/speechsettings/fdelaytime.h"

#include "controls/smallwidgets.h"
#include "platform/prompter/prompter.h"
#include "speaker/core/dataset.h"
#include "speaker/core/dm.h"
#include "speaker/core/fieldcolumns.h"
#include "speaker/core/preferences.h"
#include "speaker/core/prefkeys.h"
#include "speaker/core/services.h"
#include "speaker/speech/exportformats.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace speechsettings {

// Shared with the main window's settings page so both show the same caption; the note below is
// shared likewise.
QString starPauseCaption() {
    return QStringLiteral("\"※\" 符号延时毫秒数  ");
}

QString starPauseNote() {
    return QStringLiteral("注意：句中出现该符号，便会延迟。1毫秒=1/1000秒。 ");
}

namespace {

// Creates a button with an object name as well as a caption, so each can be looked up by name.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
}  // namespace

TFdelaytime::TFdelaytime(core::Services& services, core::DM& dm, const QStringList& voices,
                         Hooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      services_(services),
      dm_(dm),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("Fdelaytime"));
    setWindowTitle(QStringLiteral("朗读设置"));  // not the settings page of the main window
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    layout->addWidget(controls::closeButton(this, QStringLiteral("关闭")), 0, Qt::AlignRight);

    // Page 1: the break marks and the ※ pause.
    auto* pauses = new QWidget;
    pauses->setObjectName(QStringLiteral("TabSheet1"));
    auto* p1 = new QVBoxLayout(pauses);
    DBGrid1 = new QTableView(pauses);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setTabKeyNavigation(false);  // Tab leaves the grid
    // The grid's four columns map onto the `name`, `descript`, `delaytime` and `candelete` fields
    // of the marks dataset; the model reports problems through the services' prompter.
    model_ = new core::FieldColumns(
        dm_.q_delaytime(),
        {{QStringLiteral("名称"), QStringLiteral("name")},
         {QStringLiteral("符号"), QStringLiteral("descript"), core::ColumnKind::Text, {}, false},
         {QStringLiteral("延时毫秒"), QStringLiteral("delaytime"), core::ColumnKind::Int},
         {QStringLiteral("停顿"), QStringLiteral("candelete"), core::ColumnKind::Bool}},
        *services_.prompter, this);
    DBGrid1->setModel(model_);
    DBGrid1->verticalHeader()->hide();
    core::bindCursor(DBGrid1, model_);
    auto* menu = new QMenu(DBGrid1);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* add = menu->addAction(QStringLiteral("&A.新增"));
    add->setObjectName(QStringLiteral("N1"));
    // Adding is left to the owner through the hook; the owner calls `refresh` afterwards so the
    // new mark appears.
    connect(add, &QAction::triggered, this, [this] {
        if (hooks_.addMark) hooks_.addMark();
    });
    QAction* remove = menu->addAction(QStringLiteral("&D.删除"));
    remove->setObjectName(QStringLiteral("N2"));
    connect(remove, &QAction::triggered, this, &TFdelaytime::N2Click);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in viewport coordinates, so it is mapped through the viewport to
    // place the menu under the pointer.
    connect(DBGrid1, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& at) { menu->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    p1->addWidget(DBGrid1, 1);
    auto* note =
        new QLabel(QStringLiteral("注意：句中出现表格中的符号，便会停顿。可以设置停顿毫秒数。符号\""
                                  ".\"没有在表格中会读\"点\"，"
                                  "在表格中则会停顿。可在表格中点右键新增或删除。"));
    note->setWordWrap(true);
    p1->addWidget(note);
    auto* star = new QHBoxLayout;
    star->addWidget(new QLabel(starPauseCaption()));
    SpinEdit1 = new QSpinBox(pauses);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The ※ pause is kept between 1 and 1,000,000 milliseconds, which is 1000 seconds at most.
    SpinEdit1->setRange(1, 1000000);
    star->addWidget(SpinEdit1);
    star->addStretch(1);
    p1->addLayout(star);
    p1->addWidget(new QLabel(starPauseNote()));
    auto* save1 = button(pauses, "BitBtn1", QStringLiteral("保存"));
    connect(save1, &QPushButton::clicked, this, &TFdelaytime::BitBtn1Click);
    p1->addWidget(save1, 0, Qt::AlignRight);
    PageControl1->addTab(pauses, QStringLiteral("停顿及延时设置 "));

    // Page 2: the export format.
    auto* format = new QWidget;
    format->setObjectName(QStringLiteral("TabSheet2"));
    auto* p2 = new QVBoxLayout(format);
    p2->addWidget(new QLabel(QStringLiteral("选择导出音频格式：")));
    ComboBox1 = new QComboBox(format);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The combo's row index is itself the stored export format value, both when it is loaded and
    // when it is saved.
    ComboBox1->addItems(speech::exportFormatCaptions());
    p2->addWidget(ComboBox1);
    auto* formatButtons = new QHBoxLayout;
    auto* defaults = button(format, "BitBtn3", QStringLiteral("使用默认值"));
    connect(defaults, &QPushButton::clicked, this, &TFdelaytime::BitBtn3Click);
    auto* save2 = button(format, "BitBtn2", QStringLiteral("保存"));
    connect(save2, &QPushButton::clicked, this, &TFdelaytime::BitBtn2Click);
    formatButtons->addStretch(1);
    formatButtons->addWidget(defaults);
    formatButtons->addWidget(save2);
    p2->addLayout(formatButtons);
    p2->addStretch(1);
    PageControl1->addTab(format, QStringLiteral("导出音频格式 "));

    // Page 3: the reading roles.
    auto* rolesPage = new QWidget;
    rolesPage->setObjectName(QStringLiteral("TabSheet3"));
    auto* p3 = new QVBoxLayout(rolesPage);
    auto* form = new QFormLayout;
    for (int i = 0; i < 6; ++i) {
        roles[i] = new QComboBox(rolesPage);
        roles[i]->setObjectName(QStringLiteral("ComboBox%1").arg(i + 2));
        // Every role is offered the same list of voices, in the order given.
        roles[i]->addItems(voices);
        form->addRow(QStringLiteral("角色%1").arg(i + 1), roles[i]);
    }
    p3->addLayout(form);
    auto* explain = new QLabel(QStringLiteral(
        "设置好朗读角色后，在文章中点右键“插入朗读角色”插入角色符号，角色符号后面的文字便用该角色的"
        "语音朗读。一篇文章中可以使用多个角色，中文和英文可以混合朗读。"));
    explain->setWordWrap(true);
    p3->addWidget(explain);
    auto* save3 = button(rolesPage, "BitBtn4", QStringLiteral("保存"));
    connect(save3, &QPushButton::clicked, this, &TFdelaytime::BitBtn4Click);
    p3->addWidget(save3, 0, Qt::AlignRight);
    PageControl1->addTab(rolesPage, QStringLiteral("朗读角色设置"));
}

void TFdelaytime::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFdelaytime::FormShow() {
    const core::Preferences prefs = services_.preferences();
    // Absent, the dialog proposes 800 (the reading itself keeps its own default).
    SpinEdit1->setValue(prefs.readInt(core::pref::Delay2, core::pref::Delay2DialogDefault));
    // A stored index outside the list is clamped into range, so a stored 99 selects the last
    // format and a negative one the first.
    ComboBox1->setCurrentIndex(
        std::clamp(prefs.readInt(core::pref::Yinping), 0, speech::kExportFormatCount - 1));
    for (int i = 0; i < 6; ++i) {
        const QString stored = prefs.readString(core::pref::readers[size_t(i)]);
        // An empty value selects nothing (-1); otherwise the voice is matched case-insensitively
        // by name, and a name not in the list also leaves the combo at -1.
        roles[i]->setCurrentIndex(
            stored.isEmpty() ? -1 : roles[i]->findText(stored, Qt::MatchFixedString));
    }
    // The marks are read again on each showing, so rows added or changed elsewhere appear.
    refresh();
}

void TFdelaytime::refresh() {
    dm_.q_delaytime().requery();
}

void TFdelaytime::BitBtn1Click() {
    core::Preferences prefs = services_.preferences();
    prefs.writeInt(core::pref::Delay2, SpinEdit1->value());
    // The hook gets the new pause before `tellSaved` runs, so the owner is up to date when the
    // message appears.
    if (hooks_.pausesSaved) hooks_.pausesSaved(SpinEdit1->value());
    services_.tellSaved(prefs);
}

void TFdelaytime::BitBtn2Click() {
    core::Preferences prefs = services_.preferences();
    prefs.writeInt(core::pref::Yinping, ComboBox1->currentIndex());
    if (hooks_.formatSaved) hooks_.formatSaved(ComboBox1->currentIndex());
    services_.tellSaved(prefs);
}

void TFdelaytime::BitBtn3Click() {
    // Only the combo changes; nothing is stored until 保存 is pressed.
    ComboBox1->setCurrentIndex(speech::kDefaultExportFormat);
}

void TFdelaytime::BitBtn4Click() {
    core::Preferences prefs = services_.preferences();
    for (int i = 0; i < 6; ++i)
        prefs.writeString(core::pref::readers[size_t(i)], roles[i]->currentText());
    if (hooks_.rolesSaved) hooks_.rolesSaved();
    services_.tellSaved(prefs);
}

void TFdelaytime::N2Click() {
    core::Dataset& marks = dm_.q_delaytime();
    // An empty table asks nothing and deletes nothing.
    if (marks.isEmpty()) return;
    if (!services_.prompter->askyesno(QStringLiteral("真的要删除这条记录？"))) return;
    // The current row of the dataset is removed, which is the row the grid shows as current.
    marks.remove();
}

}  // namespace speechsettings

#include "moc_fdelaytime.cpp"
