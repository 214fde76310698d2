#pragma once
// Small pieces that make a dialog or a setting readable: a visible close button, a slider
// that shows its value.

class QDialog;
class QLayout;
class QPushButton;
class QSlider;
class QString;

namespace controls {

// A visible button that closes `dialog` as Esc does (rejected), named "Btn_close". Not a
// default button: Enter keeps its meaning in the dialog.
QPushButton* closeButton(QDialog* dialog, const QString& text);

// A row of `slider` and a label (named after the slider + "Value") that shows its value.
QLayout* sliderWithValue(QSlider* slider);

}  // namespace controls
