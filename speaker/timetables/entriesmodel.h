#pragma once
// The entries grid of both timetable dialogs over the data module's entries query. Edits go to
// the query and are posted at once, so its before-post check decides what is stored.

#include "speaker/core/entrycolumns.h"

#include <QStyledItemDelegate>

#include <functional>

class QTableView;

namespace core {
class Dataset;
}
namespace platform {
class Prompter;
}

namespace timetables {

class EntriesModel : public core::FieldColumns {
    Q_OBJECT
public:
    enum Column {
        ColNo = core::EntryColNo,
        ColName = core::EntryColName,
        ColPlaytime = core::EntryColPlaytime,
        ColEndtime = core::EntryColEndtime,
        ColFile = core::EntryColFile,
        ColMonday = core::EntryColMonday,
        ColSunday = core::EntryColSunday,
        ColPlaymodel = core::EntryColPlaymodel,
        ColLoop = core::EntryColLoop,
        ColWeather = core::EntryColWeather,
        ColVolume = core::EntryColVolume,
        ColumnCount = core::EntryColumnCount
    };

    // `editable`: the entry editor's grid, its file and mode columns locked (read-only and
    // shaded) until 修改歌曲名 unlocks them; otherwise read-only (Fscheduling).
    EntriesModel(core::Dataset& entries, bool editable, platform::Prompter& prompter,
                 QObject* parent = nullptr);

    core::Dataset& entries() { return dataset(); }
};

// The in-place editors: the time mask, the weather pick list, the volume box; the file
// column's button calls `chooseFile`.
class EntriesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit EntriesDelegate(std::function<void()> chooseFile, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where the file column's button sits in a cell.
    static QRect buttonRect(const QRect& cell);

private:
    std::function<void()> chooseFile_;
};

// Sets up a grid on the model: whole-row selection for the list, column widths, and the view's
// current row kept in step with the query's cursor (a move the query refuses snaps back).
void bindGrid(QTableView* view, EntriesModel* model, bool wholeRows);

}  // namespace timetables
