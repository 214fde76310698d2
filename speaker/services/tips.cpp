/*
 * Shows one row of the reminders dataset at a time, in a fixed-size window that stays on top. Each
 * showing first moves the dataset to a row drawn from the random source. The two buttons then step
 * the dataset back or forward. Every move ends in showCurrent, which copies the remark field into
 * the read-only text box and writes the row number and the total to the status line.
 */
#include "speaker/services/tips.h"

#include "controls/smallwidgets.h"
#include "speaker/core/dataset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace services {

Tfreminder::Tfreminder(core::Dataset& reminders, RandomSource random, QWidget* parent)
    : QDialog(parent), reminders_(reminders), random_(std::move(random)) {
    setObjectName(QStringLiteral("freminder"));
    setWindowTitle(QStringLiteral("每日提醒"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    BitBtn1 = new QPushButton(QStringLiteral("上一条"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("下一条"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    QFont font = Memo1->font();
    font.setPointSize(14);
    Memo1->setFont(font);
    // Together with the fixed size constraint below, the window never grows to fit a longer tip;
    // the text box scrolls instead.
    Memo1->setFixedSize(420, 220);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(controls::closeButton(this, QStringLiteral("关闭")));
    BitBtn2->setDefault(true);  // Enter shows the next tip
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfreminder::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfreminder::BitBtn2Click);
}

void Tfreminder::showEvent(QShowEvent* event) {
    const int n = reminders_.recordCount();
    if (n > 0) {
        // A row, not an id: each tip comes first equally often, whatever its id.
        const int r = random_ ? random_(n) : 0;
        // Without a random source every showing starts on row 0. A draw outside the range is
        // pulled to the nearest end, so with 5 tips a draw of 7 becomes 4.
        reminders_.moveTo(std::clamp(r, 0, n - 1));
    }
    showCurrent();
    QDialog::showEvent(event);
}

void Tfreminder::BitBtn1Click() {
    reminders_.prior();
    showCurrent();
}

void Tfreminder::BitBtn2Click() {
    reminders_.next();
    showCurrent();
}

void Tfreminder::showCurrent() {
    const int n = reminders_.recordCount();
    // An empty table leaves the text blank and the status line reads record 0 of 0, without
    // reading the dataset's field.
    Memo1->setPlainText(n > 0 ? reminders_.field(QStringLiteral("remark")).toString() : QString());
    StatusBar1->setText(QStringLiteral("当前记录：") +
                        QString::number(n > 0 ? reminders_.recNo() : 0) +
                        QStringLiteral("  总条数：") + QString::number(n));
}

}  // namespace services

#include "moc_tips.cpp"
