/*
 * Shifts today's bell times and the text broadcast list earlier or later by some minutes, or
 * brings back the stored times. The constructor builds the form and wires the action combo and the
 * confirm button. showEvent clears the running total. Button1Click checks that both the bell grid
 * and the text list can take the shift before moving either, then reports the sum of the shifts
 * made during this showing.
 */
#include "speaker/bellschedule/fchangtime.h"

#include "controls/smallwidgets.h"
#include "platform/prompter/prompter.h"
#include "platform/trace/trace.h"
#include "speaker/bellschedule/bellscheduler.h"
#include "speaker/core/services.h"

#include <QComboBox>
#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace bellschedule {

Tfchangtime::Tfchangtime(core::Services& services, BellScheduler& bells, QWidget* parent)
    : QDialog(parent), services_(services), bells_(bells) {
    setObjectName(QStringLiteral("fchangtime"));
    setWindowTitle(QStringLiteral("作息时间表临时变更"));
    auto* grid = new QGridLayout(this);
    Comb1 = new QComboBox(this);
    Comb1->setObjectName(QStringLiteral("Comb1"));
    Comb1->addItems({QStringLiteral("整体临时提前"), QStringLiteral("整体临时推迟"),
                     QStringLiteral("作息表还原")});
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The spin box holds only the size of the shift; the chosen action gives it a sign in
    // Button1Click.
    SpinEdit1->setRange(0, 60);
    SpinEdit1->setValue(5);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    grid->addWidget(new QLabel(QStringLiteral("动作"), this), 0, 0);
    grid->addWidget(Comb1, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("时间"), this), 1, 0);
    grid->addWidget(SpinEdit1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("分钟"), this), 1, 2);
    grid->addWidget(Button1, 2, 1);
    grid->addWidget(controls::closeButton(this, QStringLiteral("关闭")), 2, 2);
    connect(Comb1, &QComboBox::currentIndexChanged, this, &Tfchangtime::Comb1Change);
    connect(Button1, &QPushButton::clicked, this, &Tfchangtime::Button1Click);
}

void Tfchangtime::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Cleared on every showing, so the message reports only the shifts made since the dialog was
    // opened this time.
    totalshift = 0;
}

void Tfchangtime::Comb1Change() {
    // Restore takes no minutes, so the spin box is disabled while it is chosen.
    SpinEdit1->setEnabled(Comb1->currentIndex() != Restore);
}

void Tfchangtime::Button1Click() {
    const int action = Comb1->currentIndex();
    if (action == Restore) {
        bells_.Comb1Change();
        // The text list hooks may be unset; each one is called only when it is set.
        if (bells_.restoreTextList) bells_.restoreTextList();
        services_.trace->record(QStringLiteral("bell.shift"), {{"minutes", 0}, {"restore", true}});
        services_.prompter->showinfo(QStringLiteral("作息表时间已还原!"));
        return;
    }
    // For example, Earlier with 5 in the spin box gives -5, and Later with 5 gives +5.
    const int minutes = action == Earlier ? -SpinEdit1->value() : SpinEdit1->value();
    // A time carried over midnight would give a window that never opens: the whole shift is
    // refused and nothing changes.
    if (!bells_.canShift(minutes) ||
        (bells_.textListCanShift && !bells_.textListCanShift(minutes))) {
        services_.prompter->showwarning(kShiftLeavesDay);
        return;
    }
    // Both checks have passed at this point, so the bell grid and the text list move together or
    // not at all.
    bells_.shiftTimes(minutes);
    if (bells_.shiftTextList) bells_.shiftTextList(minutes);
    // Called after the times move, so it works on the shifted times.
    bells_.chkhaveplayed();
    totalshift += minutes;
    services_.trace->record(QStringLiteral("bell.shift"),
                            {{"minutes", minutes}, {"restore", false}});
    // A total of zero also takes this branch. For example, Earlier 5 and then Later 3 leaves -2,
    // which is shown as "提前了：2分钟".
    if (totalshift <= 0)
        services_.prompter->showinfo(QStringLiteral("整体提前了：") + QString::number(-totalshift) +
                                     QStringLiteral("分钟 !"));
    else
        services_.prompter->showinfo(QStringLiteral("整体推迟了：") + QString::number(totalshift) +
                                     QStringLiteral("分钟 !"));
}

}  // namespace bellschedule

#include "moc_fchangtime.cpp"
