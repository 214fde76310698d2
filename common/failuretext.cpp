/*
 * Sorts a failure detail into a kind and gives a short Chinese message for it. failureKind scans
 * the ordered word table and returns the kind of the first entry found in the detail, else Other.
 * failureText passes a detail that already has Chinese through unchanged; otherwise it maps the
 * kind to a fixed message, adding the missing table or column names for MissingParts when the
 * pattern finds them.
 */
#include "common/failuretext.h"

#include <QRegularExpression>

namespace common {

namespace {

struct Words {
    const char* english;  // found anywhere in the detail, letter case ignored
    FailureKind kind;
};

// In order: the first match decides ("database or disk is full" before "not a database").
constexpr Words kWords[] = {
    {"disk is full", FailureKind::DiskFull},
    {"no space left", FailureKind::DiskFull},
    {"quota exceeded", FailureKind::DiskFull},
    {"locked", FailureKind::Locked},
    {"database is busy", FailureKind::Locked},
    {"readonly", FailureKind::ReadOnly},
    {"read-only", FailureKind::ReadOnly},
    {"read only", FailureKind::ReadOnly},
    {"not a database", FailureKind::NotOurDatabase},
    {"missing tables", FailureKind::MissingParts},
    {"no such table", FailureKind::MissingParts},
    {"no such column", FailureKind::MissingParts},
    {"has no column", FailureKind::MissingParts},
    {"no field", FailureKind::MissingParts},
    {"malformed", FailureKind::Damaged},
    {"damaged", FailureKind::Damaged},
    {"corrupt", FailureKind::Damaged},
    {"not a regular file", FailureKind::NotRegular},
    {"is a directory", FailureKind::NotRegular},
    {"too large", FailureKind::TooLarge},
    {"not permitted", FailureKind::NoPermission},
    {"permission denied", FailureKind::NoPermission},
    {"authorization denied", FailureKind::NoPermission},
    {"no such file", FailureKind::Missing},
    {"no database file", FailureKind::Missing},
    {"i/o error", FailureKind::IoError},
    {"input/output error", FailureKind::IoError},
    {"read error", FailureKind::IoError},
    {"cannot be opened", FailureKind::CannotOpen},
    {"cannot open", FailureKind::CannotOpen},
    {"unable to open", FailureKind::CannotOpen},
    {"cannot read", FailureKind::CannotOpen},
};

// The CJK Unified Ideographs block, U+4E00 to U+9FFF; a single such character is enough.
bool hasChinese(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

// The table or column names after "missing tables:" or "no such table:".
QString missingNames(QStringView detail) {
    // Built once; captures the run of letters, digits, underscores, dots and commas after the
    // phrase and its optional colon, so "no such table: plans" gives "plans" and "missing tables:
    // a,b" gives "a,b".
    static const QRegularExpression names(
        QStringLiteral("(?:missing tables|no such table|no such column|has no column named)"
                       ":?\\s*([A-Za-z0-9_.,]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = names.match(detail.toString());
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

// Substring match with case ignored and table order decides: "read-only database is locked"
// contains both "locked" and "read-only", and "locked" comes first, so it is Locked.
FailureKind failureKind(QStringView detail) {
    for (const Words& w : kWords)
        if (detail.contains(QLatin1String(w.english), Qt::CaseInsensitive)) return w.kind;
    return FailureKind::Other;
}

QString failureText(QStringView detail) {
    // A detail already in Chinese is shown as is, without looking up its kind.
    if (hasChinese(detail)) return detail.toString();
    switch (failureKind(detail)) {
        case FailureKind::DiskFull:
            return QStringLiteral("磁盘已满");
        case FailureKind::Locked:
            return QStringLiteral("数据库被其他程序锁定");
        case FailureKind::NotOurDatabase:
            return QStringLiteral("文件不是本程序的数据库");
        case FailureKind::MissingParts: {
            const QString names = missingNames(detail);
            return names.isEmpty() ? QStringLiteral("数据库缺少程序需要的表或字段")
                                   : QStringLiteral("数据库缺少程序需要的表或字段：") + names;
        }
        case FailureKind::Damaged:
            return QStringLiteral("文件已损坏");
        case FailureKind::ReadOnly:
            return QStringLiteral("文件或文件夹是只读的");
        case FailureKind::NotRegular:
            return QStringLiteral("不是普通文件");
        case FailureKind::TooLarge:
            return QStringLiteral("文件过大");
        case FailureKind::NoPermission:
            return QStringLiteral("没有权限");
        case FailureKind::Missing:
            return QStringLiteral("文件不存在");
        case FailureKind::CannotOpen:
            return QStringLiteral("文件不能打开");
        case FailureKind::IoError:
            return QStringLiteral("磁盘读写出错");
        // Other falls through to the generic unknown-error message below.
        case FailureKind::Other:
            break;
    }
    return QStringLiteral("未知错误");
}

}  // namespace common
