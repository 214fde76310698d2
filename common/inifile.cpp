#include "common/inifile.h"

#include "common/filepublish.h"
#include "common/safeopen.h"
#include "common/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

// Only the narrow (UTF-8) interface is used: no wide-character converter needed.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <string>

namespace common {

namespace {

// A preferences file is a few kilobytes; anything far larger is not ours to parse.
constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

// Partial: read, but something of it may be lost (NUL bytes, undecodable bytes); Unreadable:
// a regular file whose contents are unknown; NotRegular: a folder, pipe or device in its place.
// A write never replaces a Partial or Unreadable file without keeping it.
enum class Loaded { Ok, Missing, Partial, Unreadable, NotRegular };

// UTF-16 without a byte-order mark: most ASCII characters leave every other byte NUL.
std::optional<QStringDecoder::Encoding> utf16WithoutMark(const QByteArray& bytes) {
    if (bytes.size() < 4 || bytes.size() % 2 != 0) return std::nullopt;
    qsizetype evenNul = 0, oddNul = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0') ++(i % 2 == 0 ? evenNul : oddNul);
    const qsizetype half = bytes.size() / 2;
    if (oddNul * 10 >= half * 7 && evenNul * 10 < half) return QStringDecoder::Utf16LE;
    if (evenNul * 10 >= half * 7 && oddNul * 10 < half) return QStringDecoder::Utf16BE;
    return std::nullopt;
}

// The file's text as UTF-8; `complete` falls when something could not be decoded.
QByteArray decode(QByteArray bytes, bool& complete) {
    std::optional<QStringDecoder::Encoding> utf16;
    if (bytes.startsWith("\xff\xfe"))
        utf16 = QStringDecoder::Utf16LE;
    else if (bytes.startsWith("\xfe\xff"))
        utf16 = QStringDecoder::Utf16BE;
    else
        utf16 = utf16WithoutMark(bytes);
    if (utf16) {
        QStringDecoder decoder(*utf16);  // takes off the byte-order mark
        const QString text = decoder(bytes);
        if (decoder.hasError()) complete = false;
        bytes = text.toUtf8();
    } else if (!isUtf8(bytes)) {
        bytes = gbkToUtf8(bytes);
        if (bytes.contains("\xEF\xBF\xBD")) complete = false;  // bytes that are not GBK
    }
    // A NUL byte would end the parse there and lose every key after it.
    if (bytes.contains('\0')) {
        complete = false;
        bytes.replace('\0', '\n');
    }
    return bytes;
}

// Loads the file into `ini`.
Loaded load(const QString& path, CSimpleIniA& ini, QString* why = nullptr) {
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);  // "key=value", as the file has always been written
    // A value with blanks around it (a password may have them) is kept inside quotes.
    ini.SetQuotes(true);
    OpenFailure failure = OpenFailure::None;
    const UniqueFd fd = openRegularForRead(path, &failure);
    auto fail = [why](Loaded result, const char* text) {
        if (why) *why = QString::fromLatin1(text);
        return result;
    };
    switch (failure) {
        case OpenFailure::None:
            break;
        case OpenFailure::Missing:
            // A dangling link stays "missing": the write goes through it.
            return Loaded::Missing;
        case OpenFailure::NotRegular:
            return fail(Loaded::NotRegular, "not a regular file");
        case OpenFailure::Unreadable:
            return fail(Loaded::Unreadable, "cannot be opened");
    }
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return fail(Loaded::Unreadable, "cannot be opened");
    QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) return fail(Loaded::Unreadable, "read error");
    if (bytes.size() > kMaxFileSize) return fail(Loaded::Unreadable, "too large");
    bool complete = true;
    bytes = decode(std::move(bytes), complete);
    if (ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) < 0)
        return fail(Loaded::Unreadable, "cannot be parsed");
    if (!complete) return fail(Loaded::Partial, "damaged (NUL or undecodable bytes)");
    return Loaded::Ok;
}

std::string utf8(QStringView text) {
    return text.toUtf8().toStdString();
}

}  // namespace

IniFile::IniFile(QString path, Observer observer)
    : path_(std::move(path)), observer_(std::move(observer)) {}

std::optional<QString> IniFile::read(QStringView section, QStringView key) const {
    const std::lock_guard lock(mutex_);
    CSimpleIniA ini;
    const Loaded loaded = load(path_, ini);
    if (loaded != Loaded::Ok && loaded != Loaded::Partial) return std::nullopt;
    const char* value = ini.GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr);
    if (value == nullptr) return std::nullopt;
    return QString::fromUtf8(value);
}

bool IniFile::write(QStringView section, QStringView key, QStringView value) {
    const std::lock_guard lock(mutex_);
    CSimpleIniA ini;
    QString why;
    const Loaded loaded = load(path_, ini, &why);
    auto failed = [this](const QString& detail) {
        if (writeFailure_.isEmpty()) writeFailure_ = detail;
        if (observer_) observer_(Problem::WriteFailed, detail);
        return false;
    };
    if (loaded == Loaded::NotRegular) return failed(path_ + QStringLiteral(": ") + why);
    // A read-only file stays as it is, as it would with the system's own profile functions.
    const QFileInfo info(path_);
    if (info.exists() && !info.isWritable()) return failed(path_ + QStringLiteral(": read-only"));
    const bool damaged = loaded == Loaded::Partial || loaded == Loaded::Unreadable;

    QString clean = value.toString();
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Quotes around a value are taken off when it is read, so a value that is itself quoted
    // gets one more pair (blanks around a value make the library quote it by itself).
    if (clean.size() >= 2 && clean.startsWith(QLatin1Char('"')) && clean.endsWith(QLatin1Char('"')))
        clean = QLatin1Char('"') + clean + QLatin1Char('"');
    if (ini.SetValue(utf8(section).c_str(), utf8(key).c_str(), utf8(clean).c_str()) < 0)
        return failed(path_ + QStringLiteral(": cannot set ") + key.toString());
    std::string data;
    if (ini.Save(data, false) < 0) return failed(path_ + QStringLiteral(": cannot be saved"));

    // Written beside and renamed over, so a crash, a power cut or a full disk never leaves
    // half a file: the old one stays until the new one is whole on the disk.
    PendingFile out(path_);
    if (!out.write(QByteArrayView(data.data(), qsizetype(data.size()))))
        return failed(out.errorText());
    // What was not read completely is kept, not overwritten: it may hold keys we lost.
    const QString bad = path_ + QStringLiteral(".bad");
    if (damaged) {
        QFile::remove(bad);
        if (!QFile::copy(path_, bad))
            return failed(path_ + QStringLiteral(": damaged and cannot be kept as ") + bad);
    }
    if (!out.publish()) return failed(out.errorText());
    if (damaged && observer_)
        observer_(Problem::DamagedKept,
                  path_ + QStringLiteral(": ") + why + QStringLiteral("; kept as ") + bad);
    return true;
}

QString IniFile::writeFailure() const {
    const std::lock_guard lock(mutex_);
    return writeFailure_;
}

}  // namespace common
