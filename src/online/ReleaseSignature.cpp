#include "online/ReleaseSignature.h"

#include <QFile>
#include <QFileInfo>
#include <sodium.h>

namespace ReleaseSignature {

QByteArray builtInPublicKey() {
    // The release key's public half; the secret half never enters the repository
    // (scripts/sign-release takes it from outside).
    return QByteArray::fromBase64(QByteArrayLiteral(PELLORA_RELEASE_PUBLIC_KEY));
}

Verdict verify(const QString& packageFile, const QString& signatureFile, const QByteArray& publicKey) {
    QFile sigFile(signatureFile);
    if (!QFileInfo(signatureFile).isFile() || !sigFile.open(QIODevice::ReadOnly))
        return Verdict::Unsigned;
    const QByteArray signature = sigFile.read(crypto_sign_BYTES + 1);
    if (signature.size() != crypto_sign_BYTES)
        return Verdict::Unsigned;
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0)
        return Verdict::Invalid;
    QFile package(packageFile);
    if (!package.open(QIODevice::ReadOnly))
        return Verdict::Invalid;
    const QByteArray content = package.readAll();
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                               reinterpret_cast<const unsigned char*>(content.constData()),
                                               static_cast<unsigned long long>(content.size()),
                                               reinterpret_cast<const unsigned char*>(publicKey.constData()));
    return rc == 0 ? Verdict::Valid : Verdict::Invalid;
}

} // namespace ReleaseSignature
