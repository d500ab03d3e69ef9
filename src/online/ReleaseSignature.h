#pragma once

#include <QByteArray>
#include <QString>

// Releases are signed with the project's Ed25519 key (a detached signature of 64 bytes beside
// the package, "<package>.sig"); the program carries only the public half.
namespace ReleaseSignature {

// The public key built into the program, 32 bytes.
QByteArray builtInPublicKey();

enum class Verdict { Valid, Unsigned, Invalid };

// Whether signatureFile holds a valid signature of the whole of packageFile under publicKey.
// A missing or malformed signature file is Unsigned; a signature that does not match (another
// key, a changed package) is Invalid.
Verdict verify(const QString& packageFile, const QString& signatureFile, const QByteArray& publicKey);

} // namespace ReleaseSignature
