#pragma once
// The speech settings dialog "系统设置" (`Fdelaytime`): the break-mark table and the ※ pause,
// the export format, and the voices of the six reading roles. Each page saves on its own
// button and says "保存成功!".

#include <QDialog>

#include <functional>

class QComboBox;
class QSpinBox;
class QTableView;
class QTabWidget;

namespace core {
class FieldColumns;
class DM;
struct Services;
}  // namespace core

namespace speechsettings {

// The caption and the note of the ※ pause, in this dialog and on the main window's settings
// page alike.
QString starPauseCaption();
QString starPauseNote();

class TFdelaytime : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // The pause page was saved: `starpause` and the break-mark list follow.
        std::function<void(int starpause)> pausesSaved;
        // The format page was saved (the main window's hidden copy follows the index).
        std::function<void(int index)> formatSaved;
        // The roles page was saved: the roles are read again.
        std::function<void()> rolesSaved;
        // Opens the add-mark dialog.
        std::function<void()> addMark;
    };

    // `voices`: the display names of the installed voices, offered for each role.
    TFdelaytime(core::Services& services, core::DM& dm, const QStringList& voices, Hooks hooks,
                QWidget* parent = nullptr);

    // Loads the ※ pause, the format and the roles from the settings (each showing).
    void FormShow();
    void BitBtn1Click();  // save the pause page
    void BitBtn2Click();  // save the format
    void BitBtn3Click();  // "使用默认值"
    void BitBtn4Click();  // save the roles
    void N2Click();       // delete the current mark, after the question
    // The table again after a mark was added.
    void refresh();

    QTabWidget* PageControl1;
    QTableView* DBGrid1;
    QSpinBox* SpinEdit1;   // the ※ pause
    QComboBox* ComboBox1;  // the export format
    QComboBox* roles[6];   // ComboBox2 .. ComboBox7

protected:
    void showEvent(QShowEvent* event) override;

private:
    core::Services& services_;
    core::DM& dm_;
    Hooks hooks_;
    core::FieldColumns* model_ = nullptr;
};

}  // namespace speechsettings
