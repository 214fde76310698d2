/*
 * Edits the calendar rules held in the holidays dataset and shows them two ways: a date-sorted
 * list in gridRules and coloured days in the month calendar. refresh reads every rule into rules_,
 * rebuilds the list model and recolours the shown month. It runs on each show and after every post
 * or delete on the dataset, so the add, edit and delete handlers only write to the dataset and
 * never redraw. Choosing a row copies its rule into the fields through showRule, and fieldsRule
 * reads them back. Every write first passes refusal, then unlock, which asks for the password at
 * most once per opening.
 */
#include "speaker/broadcast/fcalendar.h"

#include "common/datetext.h"
#include "platform/clock/clock.h"
#include "platform/prompter/prompter.h"
#include "speaker/core/dataset.h"
#include "speaker/core/services.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace broadcast {

namespace {
// One kind's row in the table that fills cbKind, the legend and the colours; the table's order is
// the combo box's index order.
struct KindEntry {
    DayKind kind;
    const char16_t* name;  // in the kind box
    const char16_t* legend;
    const char* color;
};
// Five entries, so cbKind indexes 0 to 4 map to Holiday, Makeup, Special, Break and Season in that
// order.
constexpr KindEntry kKinds[] = {
    {DayKind::Holiday, u"不播音日", u"不播音", "#f4a6a6"},
    {DayKind::Makeup, u"调休补班", u"补班", "#9fd3f5"},
    {DayKind::Special, u"特殊作息", u"特殊作息", "#f7d774"},
    {DayKind::Break, u"假期", u"假期", "#b8e0b0"},
    {DayKind::Season, u"换季", u"换季", "#d2b6ef"},
};

QString dayText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}
}  // namespace

DayKind Fcalendar::kindAt(int index) {
    // Any index outside 0..4 falls back to Holiday, including the -1 an empty combo box reports;
    // kindAt(5) gives Holiday.
    if (index < 0 || index >= int(std::size(kKinds))) return DayKind::Holiday;
    return kKinds[index].kind;
}

// The colour is found by matching the kind in kKinds. A kind with no entry, such as Normal, gets a
// default-constructed QColor.
QColor Fcalendar::colorOf(DayKind kind) {
    for (const KindEntry& k : kKinds)
        if (k.kind == kind) return QColor(QString::fromLatin1(k.color));
    return {};
}

Fcalendar::Fcalendar(core::Services& services, core::Dataset& holidays, Hooks hooks,
                     QWidget* parent)
    : QDialog(parent), services_(services), ds_(holidays), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("Fcalendar"));
    setWindowTitle(QStringLiteral("校历"));
    auto* columns = new QHBoxLayout(this);

    // The month with its legend.
    auto* left = new QVBoxLayout;
    calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(true);
    left->addWidget(calendar);
    auto* legend = new QHBoxLayout;
    for (const KindEntry& k : kKinds) {
        auto* swatch = new QLabel(QString::fromUtf16(k.legend), this);
        swatch->setStyleSheet(
            QStringLiteral("background: %1; padding: 2px 6px;").arg(QString::fromLatin1(k.color)));
        legend->addWidget(swatch);
    }
    legend->addStretch(1);
    left->addLayout(legend);
    auto* note =
        new QLabel(QStringLiteral("一个日期既有单日规则又在假期范围内时，以单日规则为准。"), this);
    note->setWordWrap(true);
    left->addWidget(note);
    columns->addLayout(left);

    // The rules and the fields of one.
    auto* right = new QVBoxLayout;
    model_ = new QStandardItemModel(0, 6, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("至"),
                                       QStringLiteral("类型"), QStringLiteral("文稿"),
                                       QStringLiteral("铃声"), QStringLiteral("备注")});
    gridRules = new QTableView(this);
    gridRules->setObjectName(QStringLiteral("gridRules"));
    gridRules->setModel(model_);
    gridRules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridRules->setSelectionMode(QAbstractItemView::SingleSelection);
    gridRules->verticalHeader()->hide();
    gridRules->setTabKeyNavigation(false);  // Tab leaves the grid
    gridRules->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(gridRules, 1);

    auto* form = new QFormLayout;
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    for (const KindEntry& k : kKinds) cbKind->addItem(QString::fromUtf16(k.name));
    dtDate = dateEdit(this, "dtDate");
    dtEnd = dateEdit(this, "dtEnd");
    cbWeekday = new QComboBox(this);
    cbWeekday->setObjectName(QStringLiteral("cbWeekday"));
    // Index i holds day i+1, which is why fieldsRule and showRule convert with +1 and -1; the days
    // run 1 to 7.
    for (int d = 1; d <= 7; ++d) cbWeekday->addItem(common::weekdayName(d));
    cbTimetable = new QComboBox(this);
    cbTimetable->setObjectName(QStringLiteral("cbTimetable"));
    chkText = new QCheckBox(QStringLiteral("不播文稿"), this);
    chkText->setObjectName(QStringLiteral("chkText"));
    chkBells = new QCheckBox(QStringLiteral("不播铃声"), this);
    chkBells->setObjectName(QStringLiteral("chkBells"));
    edRemark = new QLineEdit(this);
    edRemark->setObjectName(QStringLiteral("edRemark"));
    edRemark->setMaxLength(50);
    form->addRow(QStringLiteral("类型"), cbKind);
    form->addRow(QStringLiteral("日期"), dtDate);
    form->addRow(QStringLiteral("至"), dtEnd);
    form->addRow(QStringLiteral("按星期"), cbWeekday);
    form->addRow(QStringLiteral("时间表"), cbTimetable);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(chkText);
    boxes->addWidget(chkBells);
    form->addRow(boxes);
    form->addRow(QStringLiteral("备注"), edRemark);
    right->addLayout(form);

    // autoDefault is off, so Enter in a field does not press one of these buttons.
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("增加"));
    btnEdit = button("btnEdit", QStringLiteral("修改"));
    btnDelete = button("btnDelete", QStringLiteral("删除"));
    btnImport = button("btnImport", QStringLiteral("导入节假日…"));
    btnExport = button("btnExport", QStringLiteral("导出…"));
    btnClose = button("btnClose", QStringLiteral("关闭"));
    auto* edits = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete}) edits->addWidget(b);
    edits->addStretch(1);
    right->addLayout(edits);
    auto* files = new QHBoxLayout;
    for (QPushButton* b : {btnImport, btnExport}) files->addWidget(b);
    files->addStretch(1);
    files->addWidget(btnClose);
    right->addLayout(files);
    columns->addLayout(right, 1);

    connect(btnAdd, &QPushButton::clicked, this, &Fcalendar::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &Fcalendar::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &Fcalendar::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnImport, &QPushButton::clicked, this, [this] {
        if (hooks_.importFile) hooks_.importFile();
    });
    connect(btnExport, &QPushButton::clicked, this, [this] {
        if (hooks_.exportFile) hooks_.exportFile();
    });
    // A missing hook leaves its button disabled; the lambdas also check the hook, so a call
    // without one does nothing.
    btnImport->setEnabled(bool(hooks_.importFile));
    btnExport->setEnabled(bool(hooks_.exportFile));
    connect(cbKind, &QComboBox::currentIndexChanged, this, &Fcalendar::kindChanged);
    // Paging to another month only recolours; the rules themselves are not reread.
    connect(calendar, &QCalendarWidget::currentPageChanged, this, &Fcalendar::colourMonth);
    // Clicking a day fills both the start and end fields, so a single-day rule or a one-day break
    // needs no further date entry.
    connect(calendar, &QCalendarWidget::clicked, this, [this](const QDate& day) {
        dtDate->setDate(day);
        dtEnd->setDate(day);
    });
    connect(gridRules->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The bound check keeps a stale model row, one beyond rules_, from indexing past
                // the vector.
                if (current.isValid() && current.row() < int(rules_.size()))
                    showRule(rules_[size_t(current.row())]);
            });
    // Every change of the table, here or elsewhere (the list on 系统设置), shows at once.
    connect(&ds_, &core::Dataset::afterPost, this, &Fcalendar::refresh);
    connect(&ds_, &core::Dataset::afterDelete, this, &Fcalendar::refresh);
    // Sets the enabled fields and default boxes for the first kind before any signal has fired.
    kindChanged();
    resize(900, 480);
}

void Fcalendar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag is reset on every show, so openUnlocked must set it after its own show() call; set
    // before, this line would clear it again.
    unlocked_ = false;  // the password once per opening
    const QString chosen = cbTimetable->currentText();
    cbTimetable->clear();
    if (hooks_.timetables) cbTimetable->addItems(hooks_.timetables());
    // The timetable chosen before is kept by name if it is still listed. Otherwise findText gives
    // -1 and max picks index 0, the first name.
    cbTimetable->setCurrentIndex(std::max(0, cbTimetable->findText(chosen)));
    const QDate today = services_.clock->now().date();
    calendar->setSelectedDate(today);
    dtDate->setDate(today);
    dtEnd->setDate(today);
    refresh();
}

void Fcalendar::openUnlocked() {
    show();
    raise();
    activateWindow();
    unlocked_ = true;
}

bool Fcalendar::unlock() {
    // Without a confirmPassword hook the flag stays false and every add, edit and delete stops
    // here. A success lasts until the next show.
    if (!unlocked_) unlocked_ = hooks_.confirmPassword && hooks_.confirmPassword();
    return unlocked_;
}

void Fcalendar::kindChanged() {
    const DayKind kind = kindAt(cbKind->currentIndex());
    // Only a break uses an end day, only a make-up day a weekday, and only Special and Season a
    // timetable; fieldsRule ignores the disabled fields.
    dtEnd->setEnabled(kind == DayKind::Break);
    cbWeekday->setEnabled(kind == DayKind::Makeup);
    cbTimetable->setEnabled(kind == DayKind::Special || kind == DayKind::Season);
    // What each kind silences unless changed: a date without broadcasts and a break all of
    // it, the other kinds nothing.
    const bool silent = kind == DayKind::Holiday || kind == DayKind::Break;
    chkText->setChecked(silent);
    chkBells->setChecked(silent);
}

CalendarRule Fcalendar::fieldsRule() const {
    CalendarRule rule;
    rule.kind = kindAt(cbKind->currentIndex());
    rule.date = dtDate->date();
    // Single-day kinds store end equal to date, so the range check in refusal applies only to
    // breaks.
    rule.end = rule.kind == DayKind::Break ? dtEnd->date() : rule.date;
    if (rule.kind == DayKind::Makeup) rule.weekday = cbWeekday->currentIndex() + 1;
    if (rule.kind == DayKind::Special || rule.kind == DayKind::Season)
        rule.timetable = cbTimetable->currentText();
    rule.notext = chkText->isChecked();
    rule.nomusic = chkBells->isChecked();
    rule.remark = edRemark->text();
    return rule;
}

void Fcalendar::showRule(const CalendarRule& rule) {
    // Kinds are unique in kKinds, so at most one index matches. A kind not in the table leaves
    // cbKind as it was.
    for (int i = 0; i < cbKind->count(); ++i)
        if (kindAt(i) == rule.kind) cbKind->setCurrentIndex(i);
    // Called directly because setCurrentIndex emits no change when the index stays the same. It
    // also resets the two boxes, so rule.notext and rule.nomusic must be set after it.
    kindChanged();
    dtDate->setDate(rule.date);
    dtEnd->setDate(rule.end);
    if (rule.weekday >= 1 && rule.weekday <= 7) cbWeekday->setCurrentIndex(rule.weekday - 1);
    if (!rule.timetable.isEmpty()) {
        // A timetable name no longer offered is added to the list, so the rule still shows its
        // stored name instead of the first entry.
        if (cbTimetable->findText(rule.timetable) < 0) cbTimetable->addItem(rule.timetable);
        cbTimetable->setCurrentIndex(cbTimetable->findText(rule.timetable));
    }
    chkText->setChecked(rule.notext);
    chkBells->setChecked(rule.nomusic);
    edRemark->setText(rule.remark);
}

int Fcalendar::selectedRow() const {
    const QModelIndex current = gridRules->currentIndex();
    // Returns -1 when no row is current or when the model row has no entry in rules_; callers
    // treat -1 as nothing selected.
    return current.isValid() && current.row() < int(rules_.size()) ? current.row() : -1;
}

namespace {
// Why the rule cannot be stored; empty when it can.
QString refusal(const CalendarRule& rule) {
    // A Special or Season rule needs a timetable that is not blank. A Break may not end before it
    // starts; for example, start 10 and end 9 is refused.
    if ((rule.kind == DayKind::Special || rule.kind == DayKind::Season) &&
        rule.timetable.trimmed().isEmpty())
        return QStringLiteral("请选择时间表。");
    if (rule.kind == DayKind::Break && rule.end < rule.date)
        return QStringLiteral("假期的结束日期不能早于开始日期。");
    return {};
}
}  // namespace

void Fcalendar::btnAddClick() {
    const CalendarRule rule = fieldsRule();
    // Checked before unlock, so an invalid rule is reported without asking for the password first.
    if (const QString why = refusal(rule); !why.isEmpty()) {
        services_.prompter->showwarning(why);
        return;
    }
    if (!unlock() || !ds_.append()) return;
    writeRule(ds_, rule);
    // A failed post is cancelled so no pending row lingers. A successful one reaches refresh
    // through afterPost.
    if (!ds_.post()) ds_.cancel();
}

void Fcalendar::btnEditClick() {
    const int row = selectedRow();
    if (row < 0) return;
    CalendarRule rule = fieldsRule();
    if (const QString why = refusal(rule); !why.isEmpty()) {
        services_.prompter->showwarning(why);
        return;
    }
    // The row is found by id and not by position, because rules_ is sorted by date and its order
    // need not match the dataset's.
    if (!unlock() || !ds_.locate(QStringLiteral("id"), rules_[size_t(row)].id) || !ds_.edit())
        return;
    rule.imported = false;  // changed by hand: an import no longer replaces it unasked
    writeRule(ds_, rule);
    if (!ds_.post()) ds_.cancel();
}

void Fcalendar::btnDeleteClick() {
    const int row = selectedRow();
    // The password comes before the confirmation question, so a wrong password never reaches the
    // question.
    if (row < 0 || !unlock()) return;
    if (!services_.prompter->askyesno(QStringLiteral("确定要删除这条校历规则吗？"))) return;
    // If the id is no longer in the dataset, nothing is removed; a removal refreshes through
    // afterDelete.
    if (ds_.locate(QStringLiteral("id"), rules_[size_t(row)].id)) ds_.remove();
}

void Fcalendar::refresh() {
    rules_ = readRules(ds_);
    // stable_sort keeps rules with the same date in the order readRules returned them.
    std::stable_sort(rules_.begin(), rules_.end(),
                     [](const CalendarRule& a, const CalendarRule& b) { return a.date < b.date; });
    model_->setRowCount(0);
    for (const CalendarRule& rule : rules_) {
        // Season rows leave the text and bells columns blank, since the kind only switches the
        // timetable.
        const bool season = rule.kind == DayKind::Season;
        QList<QStandardItem*> row{new QStandardItem(dayText(rule.date)),
                                  new QStandardItem(rule.isRange() ? dayText(rule.end) : QString()),
                                  new QStandardItem(ruleShown(rule)),
                                  new QStandardItem(season        ? QString()
                                                    : rule.notext ? QStringLiteral("不播")
                                                                  : QStringLiteral("播")),
                                  new QStandardItem(season         ? QString()
                                                    : rule.nomusic ? QStringLiteral("不播")
                                                                   : QStringLiteral("播")),
                                  new QStandardItem(rule.remark)};
        row[2]->setBackground(colorOf(rule.kind));
        model_->appendRow(row);
    }
    gridRules->resizeColumnsToContents();
    colourMonth();
}

void Fcalendar::colourMonth() {
    // The shown month and the days of its neighbours the grid shows.
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    // A null QDate clears the format of every date, so days coloured for the previous month do not
    // stay coloured.
    calendar->setDateTextFormat(QDate(), QTextCharFormat());  // clears every date's format
    // The grid shows days of the neighbouring months, so the loop covers 7 days before the first
    // and 14 after the next month's first; a 30-day month gives 7 + 30 + 15 = 52 days.
    for (QDate day = first.addDays(-7); day <= first.addMonths(1).addDays(14);
         day = day.addDays(1)) {
        DayKind kind = evaluateDay(rules_, day).kind;
        for (const CalendarRule& rule : rules_)
            if (rule.kind == DayKind::Season && rule.date == day && kind == DayKind::Normal)
                kind = DayKind::Season;
        // Normal days keep the default look after the clear above.
        if (kind == DayKind::Normal) continue;
        QTextCharFormat format;
        format.setBackground(colorOf(kind));
        calendar->setDateTextFormat(day, format);
    }
}

}  // namespace broadcast

#include "moc_fcalendar.cpp"
