#pragma once
// The remote control's own password: kept as a random salt and a PBKDF2-SHA256 digest (never
// the password itself), and checked in constant time.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace remote {

struct PasswordHash {
    QString salt;  // hex
    QString hash;  // hex
    bool isSet() const { return !salt.isEmpty() && !hash.isEmpty(); }
};

// The shortest password the settings accept.
inline constexpr int kMinPasswordLength = 6;

// A new random salt and the digest of `password` with it.
PasswordHash hashPassword(const QString& password);
// `password` gives `stored`'s digest; false when nothing is stored.
bool checkPassword(const QString& password, const PasswordHash& stored);
// Equal bytes, in a time that depends only on the lengths.
bool constantTimeEqual(QByteArrayView a, QByteArrayView b);
// `bytes` random bytes from the system's generator, as hex.
QByteArray randomHex(int bytes);

}  // namespace remote
