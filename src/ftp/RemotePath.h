#pragma once

#include <QString>

namespace RemotePath {

// True when a name could smuggle a second command onto the control connection.
bool hasLineBreak(const QString& name);

// The absolute, normalised form of a remote name seen from the folder cwd:
// "." and empty parts dropped, ".." climbs (never above "/").
QString resolve(const QString& cwd, const QString& name);

// The URL path that makes libcurl send `path` unchanged and absolute: "/%2F" then the
// percent-encoded parts; with asFolder, a trailing "/" so that it lists the folder.
QByteArray urlPath(const QString& absolutePath, bool asFolder);

// "*" any run of characters, "?" any one; everything else literal, case-sensitive.
bool wildcardMatch(const QString& pattern, const QString& name);

} // namespace RemotePath
