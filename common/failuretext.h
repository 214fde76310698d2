#pragma once
// What a failure means, in the user's words. The database engine and the file system explain
// themselves in English ("database or disk is full", "Read-only file system"); the user reads
// Chinese. Every text of that kind passes through here before it reaches a box or the status
// bar; the English original goes only into the trace's "detail".

#include <QString>
#include <QStringView>

namespace common {

enum class FailureKind {
    DiskFull,
    Locked,          // another program holds the database
    NotOurDatabase,  // not a database, or one with another key
    MissingParts,    // a database without the tables or columns the program needs
    Damaged,
    ReadOnly,
    NotRegular,  // a folder, pipe or device where a file should be
    TooLarge,
    NoPermission,
    Missing,
    CannotOpen,
    IoError,
    Other,
};

FailureKind failureKind(QStringView detail);

// The Chinese words for `detail` ("磁盘已满", "数据库被其他程序锁定"), with the names of missing
// tables when the detail gives them. A detail already in Chinese is returned as it is.
QString failureText(QStringView detail);

}  // namespace common
