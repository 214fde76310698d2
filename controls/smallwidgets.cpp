/*
 * Builds two dialog helpers: a close button wired to the dialog's reject(), and a layout row
 * pairing a slider with a label that valueChanged keeps up to date.
 */
#include "controls/smallwidgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace controls {

QPushButton* closeButton(QDialog* dialog, const QString& text) {
    auto* b = new QPushButton(text, dialog);
    b->setObjectName(QStringLiteral("Btn_close"));
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

QLayout* sliderWithValue(QSlider* slider) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* value = new QLabel(QString::number(slider->value()));
    value->setObjectName(slider->objectName() + QStringLiteral("Value"));
    // Wide enough for the longest value, so the slider does not jump as the text changes.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(
        QString::number(std::min(slider->minimum(), -slider->maximum()))));
    // The alignment works with the width set above: for a range 0..100 the width is that of
    // "-100", so "5" and "100" both end at the same right edge.
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QObject::connect(slider, &QSlider::valueChanged, value,
                     [value](int v) { value->setText(QString::number(v)); });
    // Stretch 1 gives all spare width to the slider, and the label keeps its minimum width.
    row->addWidget(slider, 1);
    row->addWidget(value);
    return row;
}

}  // namespace controls
