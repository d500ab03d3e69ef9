/*
 * Turns a start-up password into a libsodium Argon2id hash string and checks typed text against
 * such a string. Both paths start libsodium through ensureSodium and hold the password's UTF-8
 * bytes in a SecretBytes that wipes them when it leaves scope. An empty password skips libsodium
 * entirely on both sides.
 */
#include "prefs/Password.h"

#include "core/ErrorTrap.h"

#include <QByteArray>
#include <sodium.h>

namespace Password {

namespace {

// sodium_init may be called any number of times and returns 1 once already started, so only a
// negative result counts as failure.
void ensureSodium() {
    if (sodium_init() < 0)
        throw AppError(ErrorNumber::ObjectNotCreated, QStringLiteral("The password library could not be started."));
}

// Wipes the UTF-8 copy of a password when it goes out of scope.
struct SecretBytes {
    explicit SecretBytes(const QString& text) : bytes(text.toUtf8()) {}
    ~SecretBytes() {
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    QByteArray bytes;
};

} // namespace

Cost Cost::interactive() {
    return {crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE, crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE};
}

Cost Cost::minimum() {
    return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

QString hash(const QString& password, Cost cost) {
    if (password.isEmpty())
        return {};
    ensureSodium();
    SecretBytes secret(password);
    char out[crypto_pwhash_STRBYTES];
    // The output is a NUL-terminated ASCII string that carries the algorithm, cost and random
    // salt, so verify needs nothing else; a nonzero return is reported as out of memory.
    if (crypto_pwhash_str_alg(out, secret.bytes.constData(), qulonglong(secret.bytes.size()), cost.ops, cost.memory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw AppError(ErrorNumber::OutOfMemory, QStringLiteral("Out of memory while protecting the password."));
    return QString::fromLatin1(out);
}

bool verify(const QString& stored, const QString& typed) {
    if (stored.isEmpty())
        return typed.isEmpty();
    const QByteArray encoded = stored.toLatin1();
    // The length must leave room for the terminating NUL that the zeroed buffer supplies; a stored
    // text of exactly crypto_pwhash_STRBYTES characters is refused before libsodium sees it.
    if (encoded.size() >= crypto_pwhash_STRBYTES || !encoded.startsWith("$argon2id$"))
        return false;
    ensureSodium();
    SecretBytes secret(typed);
    // The verifier reads a NUL-terminated buffer of crypto_pwhash_STRBYTES.
    char buffer[crypto_pwhash_STRBYTES] = {};
    std::copy(encoded.begin(), encoded.end(), buffer);
    return crypto_pwhash_str_verify(buffer, secret.bytes.constData(), qulonglong(secret.bytes.size())) == 0;
}

} // namespace Password
