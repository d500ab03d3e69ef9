#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;

// Releases are signed with the project's Ed25519 key; the program carries only the public half.
// What is signed is the release's manifest, "<package>.manifest" beside the package:
//
//   name=<package file name>\n
//   version=<release number Update.txt offers>\n
//   size=<bytes of the package>\n
//   sha256=<SHA-256 of the package, 64 lowercase hex digits>\n
//
// these four lines in this order and nothing else, with "<package>.manifest.sig" its detached
// signature of 64 bytes. Signing the name and version with the content means a server cannot
// offer a signed package under another name or as another release. scripts/sign-release
// writes both (and "<package>.sig", the whole package's signature, for older updaters).
namespace ReleaseSignature {

// The public key built into the program, 32 bytes.
QByteArray builtInPublicKey();

// A manifest is never larger.
constexpr qint64 MaxManifestBytes = 1024;

struct Manifest {
    QString name;
    QString version;
    qint64 size = 0;
    QByteArray sha256; // lowercase hex
};

// The manifest in text, if it has exactly the form above.
std::optional<Manifest> parseManifest(const QByteArray& text);

enum class Verdict { Valid, Unsigned, Invalid };

// Whether signature is a valid signature of content under publicKey. A signature that is not
// 64 bytes is Unsigned; one that does not match (another key, changed content) is Invalid.
Verdict verify(const QByteArray& content, const QByteArray& signature, const QByteArray& publicKey);

// Whether the rest of package holds exactly the manifest's size and SHA-256, read in pieces:
// a package is never held in memory whole.
bool matches(QIODevice& package, const Manifest& manifest);

} // namespace ReleaseSignature
