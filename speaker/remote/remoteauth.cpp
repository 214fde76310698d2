/*
 * Derives password digests with PBKDF2-SHA256 (20000 iterations, 32 bytes) over a random 16-byte
 * salt, stores salt and digest as hex, and compares digests with a loop whose time depends only on
 * lengths.
 */
#include "speaker/remote/remoteauth.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace remote {

namespace {
constexpr int kIterations = 20000;
constexpr int kDigestBytes = 32;

QByteArray digest(const QString& password, const QByteArray& salt) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              kIterations, kDigestBytes);
}
}  // namespace

QByteArray randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator* system = QRandomGenerator::system();
    // Each byte is drawn separately in 0–255; the hex result is twice as long, so 16 bytes give 32
    // characters.
    for (char& c : raw) c = char(system->bounded(256));
    return raw.toHex();
}

bool constantTimeEqual(QByteArrayView a, QByteArrayView b) {
    // Different lengths start the result as unequal, yet the loop still runs over the shorter
    // length: "ab" against "abc" compares two bytes and returns false.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

PasswordHash hashPassword(const QString& password) {
    const QByteArray salt = randomHex(16);
    return {QString::fromLatin1(salt),
            QString::fromLatin1(digest(password, QByteArray::fromHex(salt)).toHex())};
}

bool checkPassword(const QString& password, const PasswordHash& stored) {
    if (!stored.isSet()) return false;
    const QByteArray computed =
        digest(password, QByteArray::fromHex(stored.salt.toLatin1())).toHex();
    return constantTimeEqual(computed, stored.hash.toLatin1());
}

}  // namespace remote
