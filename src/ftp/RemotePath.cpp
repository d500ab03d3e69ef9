/*
 * Helpers for remote FTP names: a check for CR, LF or NUL, normalising a name against the current
 * folder into an absolute path, building the URL path handed to libcurl from such a path, and glob
 * matching of listing names. Each function stands alone and keeps no state.
 */
#include "RemotePath.h"

#include <QStringList>
#include <QUrl>

namespace RemotePath {

bool hasLineBreak(const QString& name) {
    for (QChar c : name) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return true;
    }
    return false;
}

QString resolve(const QString& cwd, const QString& name) {
    // Example: cwd "/a/b" and name "../c/./d" give "/a/b/../c/./d", then the parts a, c, d and the
    // result "/a/c/d".
    const QString full = name.startsWith(u'/') ? name : cwd + u'/' + name;
    QStringList parts;
    for (const QString& part : full.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (part != u".") {
            parts.append(part);
        }
    }
    // With no parts left, as for "..", the result is "/".
    return u'/' + parts.join(u'/');
}

QByteArray urlPath(const QString& absolutePath, bool asFolder) {
    QByteArray out("/%2F");
    bool first = true;
    for (const QString& part : absolutePath.split(u'/', Qt::SkipEmptyParts)) {
        if (!first)
            out += '/';
        // Example: "/pub/x y" becomes "/%2Fpub/x%20y".
        out += QUrl::toPercentEncoding(part);
        first = false;
    }
    if (asFolder)
        out += '/';
    return out;
}

bool wildcardMatch(const QString& pattern, const QString& name) {
    // Greedy scan with one backtrack point: the last "*" seen.
    qsizetype p = 0, n = 0, star = -1, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star >= 0) {
            p = star + 1;
            // A mismatch after a "*" lets that star swallow one more character of name, then
            // retries the pattern just past the star.
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace RemotePath
