/*
 * Presents the announcement table as a read-only model with five fixed columns: the id, the time,
 * the text, the speech engine and the play switch. The play column shows "√" for a yes value and
 * is otherwise blank. `cell` returns the displayed text, which is what `TimeAnnouncer` compares
 * against the clock and against "√".
 */
#include "speaker/core/dataset.h"
#include "speaker/timeann/timeann.h"

namespace timeann {

namespace {

std::vector<core::FieldColumn> gridColumns() {
    using core::ColumnKind;
    const auto centred = Qt::Alignment(Qt::AlignCenter);
    return {
        {.header = QStringLiteral("No"),
         .field = QStringLiteral("id"),
         .editable = false,
         .alignment = centred},
        {.header = QStringLiteral("时间"), .field = QStringLiteral("stime"), .editable = false},
        {.header = QStringLiteral("播放内容"), .field = QStringLiteral("text"), .editable = false},
        {.header = QStringLiteral("语音引擎"),
         .field = QStringLiteral("speaker"),
         .editable = false},
        {.header = QStringLiteral("播放"),
         .field = QStringLiteral("isplay"),
         .editable = false,
         .shown =
             [](const QVariant& v) { return core::isYes(v) ? QStringLiteral("√") : QString(); },
         .alignment = centred},
    };
}

}  // namespace

TellTimeGrid::TellTimeGrid(core::Dataset& table, platform::Prompter& prompter, QObject* parent)
    : core::FieldColumns(table, gridColumns(), prompter, parent) {
    // The whole model is made read-only, in addition to each column being marked not editable.
    setEditable(false);
    setHeaderAlignment(Qt::AlignCenter);
}

QString TellTimeGrid::cell(int row, int column) const {
    // `data` is read with its default role, so the text comes back as displayed, for example "√"
    // rather than the stored switch value.
    return data(index(row, column)).toString();
}

}  // namespace timeann

#include "moc_timeann.cpp"
