/*
 * Checks a downloaded release against its signed manifest: parseManifest accepts only the exact
 * four-line form, verify checks a detached Ed25519 signature with libsodium, and matches streams
 * the package to compare its size and SHA-256 with the manifest. The signature covers the manifest
 * text, and the manifest's size and hash tie the package to it.
 */
#include "online/ReleaseSignature.h"

#include "online/UpdateCheck.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QList>
#include <sodium.h>

namespace ReleaseSignature {

QByteArray builtInPublicKey() {
    // The release key's public half; the secret half never enters the repository
    // (scripts/sign-release takes it from outside).
    return QByteArray::fromBase64(QByteArrayLiteral(PELLORA_RELEASE_PUBLIC_KEY));
}

std::optional<Manifest> parseManifest(const QByteArray& text) {
    if (text.size() > MaxManifestBytes || !text.endsWith('\n'))
        return std::nullopt;
    // Dropping the final newline before splitting means a trailing blank line gives a fifth line
    // and is refused.
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    static const char* const keys[] = {"name=", "version=", "size=", "sha256="};
    if (lines.size() != 4)
        return std::nullopt;
    QByteArray values[4];
    for (int i = 0; i < 4; ++i) {
        if (!lines[i].startsWith(keys[i]))
            return std::nullopt;
        values[i] = lines[i].mid(qstrlen(keys[i]));
    }
    Manifest m;
    m.name = QString::fromLatin1(values[0]);
    m.version = QString::fromLatin1(values[1]);
    // At most 18 digits always fits in a qint64, so toLongLong cannot overflow; a sign, a blank or
    // an empty value fails.
    bool number = !values[2].isEmpty() && values[2].size() <= 18;
    for (const char c : std::as_const(values[2]))
        number = number && c >= '0' && c <= '9';
    m.size = number ? values[2].toLongLong(&number) : 0;
    m.sha256 = values[3];
    // Uppercase hex is refused, so the comparison in matches against the lowercase output of toHex
    // is a plain byte compare.
    bool hex = m.sha256.size() == 64;
    for (const char c : std::as_const(m.sha256))
        hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    if (!Online::isPackageName(m.name) || !Online::isVersion(m.version) || !number || !hex)
        return std::nullopt;
    return m;
}

Verdict verify(const QByteArray& content, const QByteArray& signature, const QByteArray& publicKey) {
    // The length check comes first, so a wrong-length signature reads as Unsigned even when the
    // key is also bad.
    if (signature.size() != crypto_sign_BYTES)
        return Verdict::Unsigned;
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0)
        return Verdict::Invalid;
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                               reinterpret_cast<const unsigned char*>(content.constData()),
                                               static_cast<unsigned long long>(content.size()),
                                               reinterpret_cast<const unsigned char*>(publicKey.constData()));
    return rc == 0 ? Verdict::Valid : Verdict::Invalid;
}

bool matches(QIODevice& package, const Manifest& manifest) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray piece(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 got = package.read(piece.data(), piece.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += got;
        // Stops as soon as more bytes arrive than the manifest allows, without hashing the rest.
        if (total > manifest.size)
            return false;
        hash.addData(QByteArrayView(piece.constData(), got));
    }
    return total == manifest.size && hash.result().toHex() == manifest.sha256;
}

} // namespace ReleaseSignature
