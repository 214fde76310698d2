/*
 * Lets the user add dates with no broadcasts, one row at a time, to the dataset passed in. The
 * constructor builds a fixed-size form: a date picker, a remark, two checked boxes, an add button
 * and a close button. showEvent resets the picker to the clock's current day and clears the last
 * message on every opening. BitBtn1Click appends, fills and posts one row, then reports the result
 * in lb_added and leaves the dialog open.
 */
#include "speaker/broadcast/faddholiday.h"

#include "controls/smallwidgets.h"
#include "platform/clock/clock.h"
#include "speaker/core/dataset.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace broadcast {

Tfaddholiday::Tfaddholiday(core::Dataset& holidays, platform::Clock& clock, QWidget* parent)
    : QDialog(parent), ds_(holidays), clock_(clock) {
    setObjectName(QStringLiteral("faddholiday"));
    setWindowTitle(QStringLiteral("增加不播音日期"));
    // Only a close box.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QFormLayout(this);
    DateTime1 = new QDateEdit(this);
    DateTime1->setObjectName(QStringLiteral("DateTime1"));
    DateTime1->setCalendarPopup(true);
    DateTime1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    chk_txt = new QCheckBox(QStringLiteral("不播文稿"), this);
    chk_txt->setObjectName(QStringLiteral("chk_txt"));
    chk_txt->setChecked(true);
    chk_mp3 = new QCheckBox(QStringLiteral("不播MP3"), this);
    chk_mp3->setObjectName(QStringLiteral("chk_mp3"));
    chk_mp3->setChecked(true);
    BitBtn1 = new QPushButton(QStringLiteral("增加"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    layout->addRow(QStringLiteral("日期"), DateTime1);
    layout->addRow(QStringLiteral("备注"), Edit1);
    layout->addRow(chk_txt);
    layout->addRow(chk_mp3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(controls::closeButton(this, QStringLiteral("关闭")));
    layout->addRow(buttons);
    lb_added = new QLabel(this);
    lb_added->setObjectName(QStringLiteral("lb_added"));
    lb_added->setStyleSheet(QStringLiteral("color: darkgreen;"));
    layout->addRow(lb_added);
    // The form takes the size its rows need and the user cannot resize it; it grows when lb_added
    // gets text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfaddholiday::BitBtn1Click);
    // showEvent sets the date again on each opening, so this covers only the time before the first
    // show.
    DateTime1->setDate(clock_.now().date());
}

void Tfaddholiday::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each opening starts at the clock's current day, and the message from the previous opening is
    // cleared.
    DateTime1->setDate(clock_.now().date());
    lb_added->clear();
}

void Tfaddholiday::BitBtn1Click() {
    // Stored with the time of day, as the picker holds it; only the day counts.
    const QDateTime when(DateTime1->date(), clock_.now().time());
    // If the dataset refuses a new row, nothing is written and lb_added keeps whatever it showed
    // before.
    if (!ds_.append()) return;
    // As text in the form the table holds, so the list's date order stays right.
    ds_.setField(QStringLiteral("date"), when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    ds_.setField(QStringLiteral("txt"), chk_txt->isChecked());
    ds_.setField(QStringLiteral("mp3"), chk_mp3->isChecked());
    ds_.setField(QStringLiteral("remark"), Edit1->text());
    // On a failed post, cancel drops the half-filled row so the dataset is not left in insert mode
    // for the next press.
    if (!ds_.post()) {
        ds_.cancel();
        lb_added->setText(QStringLiteral("未能增加（见上一条提示）"));
        return;
    }
    // Said here, as the dialog stays open for the next date.
    lb_added->setText(QStringLiteral("已增加：") +
                      DateTime1->date().toString(QStringLiteral("yyyy-MM-dd")) +
                      (Edit1->text().isEmpty() ? QString() : QStringLiteral(" ") + Edit1->text()) +
                      QStringLiteral("，可继续增加或关闭"));
}

}  // namespace broadcast

#include "moc_faddholiday.cpp"
