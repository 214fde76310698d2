#pragma once
#include <QString>
#include <QStringView>

#include <functional>
#include <mutex>
#include <optional>

namespace common {

// One INI file, read and written at the moment a value is needed: no cache, so another writer
// (a second window, the user's editor) is always seen. Sections and keys ignore letter case.
// Files are UTF-8; UTF-16 with a byte-order mark and GBK (a file that is not valid UTF-8) are
// read too and rewritten as UTF-8 by the next write. NUL bytes (a power cut) count as line
// breaks. Only a regular file is opened, so a pipe in its place never blocks. An unreadable
// file reads as if the keys were absent; a file not read completely is never overwritten: the
// next write keeps it as path + ".bad".
class IniFile {
public:
    // What a write could not do as asked, for a caller that wants to tell the user.
    enum class Problem {
        WriteFailed,  // the file could not be written (read-only, full, a folder in its place)
        DamagedKept,  // the file had not been read completely: it was kept as path + ".bad"
                      // and a new one written with what could be read
    };
    using Observer = std::function<void(Problem problem, const QString& detail)>;

    explicit IniFile(QString path, Observer observer = {});
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& path() const { return path_; }

    // The text after "=" (blanks around it removed), or nullopt when the key is absent.
    std::optional<QString> read(QStringView section, QStringView key) const;

    // Sets a key, creating the file and section when needed. Line breaks in the value become
    // blanks (they would start new lines of the file). Returns false when the file could not be
    // written; callers that follow the "not reported" rule ignore it.
    bool write(QStringView section, QStringView key, QStringView value);

    // Why the first write through this object that failed did so; empty when none failed.
    QString writeFailure() const;

private:
    QString path_;
    Observer observer_;
    QString writeFailure_;
    mutable std::mutex mutex_;  // one load-change-save at a time through this object
};

}  // namespace common
