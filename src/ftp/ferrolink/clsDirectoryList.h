#pragma once

#include "ferrolink/ferrolink_global.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// One entry of a remote folder listing. The attribute flags follow the Windows file
// attribute bits callers of this library have always read: ReadOnly 0x1, Hidden 0x2,
// System 0x4, Directory 0x10, Archive 0x20, Normal 0x80, Temporary 0x100,
// Compressed 0x800, Offline 0x1000.
// ReadOnly says whether the logged-in account may write the file, as far as the listing
// tells. From MLSD: the server's own judgement for the account (no "w" in its perm fact;
// read-only never when the fact is missing). From a Unix LIST line: the owner's write bit
// when the line names the account (UserName) as the owner, everyone else's otherwise, as
// a listing does not say who is in the file's group; a server that lists numeric owners or
// maps accounts to other system users therefore reads as others. A DOS-style line: never.
class FERROLINK_EXPORT clsDirectoryItem {
public:
    // The date an unknown time reads as: 30 December 1899, 00:00 local time.
    static QDateTime zeroDate();

    bool ReadOnly = false;
    bool Hidden = false;
    bool System = false;
    bool Directory = false;
    bool Archive = false;
    bool Normal = false;
    bool Temporary = false;
    bool Compressed = false;
    bool Offline = false;
    QDateTime CreationTime = zeroDate();   // local time
    QDateTime LastAccessTime = zeroDate(); // local time
    QDateTime LastWriteTime = zeroDate();  // local time
    qint64 FileSize = 0;
    QString Filename;
};

// The entries of one listing in the order the server sent them, one per file name.
// Only clsFTP fills a list; callers get copies through clsFTP::Directory().
class FERROLINK_EXPORT clsDirectoryList {
public:
    using const_iterator = QList<clsDirectoryItem>::const_iterator;

    int Count() const { return int(m_items.size()); }

    // Position from 1, or a file name. When nothing matches, an entry named ".." with
    // Directory and System set comes back instead of an error.
    clsDirectoryItem Item(int index) const;
    clsDirectoryItem Item(const QString& filename) const;
    clsDirectoryItem Item(const char* filename) const { return Item(QString::fromUtf8(filename)); }
    clsDirectoryItem Item(const QVariant& index) const;

    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cend(); }

private:
    friend class clsFTP;
    clsDirectoryList() = default;

    // False (and the list unchanged) when an entry of that name is already there.
    bool add(const clsDirectoryItem& item);

    QList<clsDirectoryItem> m_items;
    QHash<QString, qsizetype> m_byName;
};
