#pragma once
// What a database error means for the user: the engine's English text says what failed, the
// user needs to know what is wrong with draft.dat, what no longer works and what to do.

#include <QString>

namespace core {

struct DatabaseProblem {
    enum class Kind { MissingPart, ReadOnly, Damaged, DiskFull, Busy, Other };
    Kind kind;
    QString text;  // Chinese, for the message box
};

// `dataset` is the object name of the dataset that failed (it names the feature that stops
// working), `detail` the engine's text.
DatabaseProblem describeDatabaseError(const QString& dataset, const QString& detail);

}  // namespace core
