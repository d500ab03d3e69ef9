#pragma once

#include "ferrolink/clsDirectoryList.h"
#include "ferrolink/ferrolink_global.h"

#include <QByteArray>
#include <QDateTime>
#include <optional>

namespace ListingParser {

// One line of an MLSD reply ("type=file;size=12;modify=20240102030405; name").
// Nothing for the folder itself and its parent, and for lines that are no entry.
FERROLINK_EXPORT std::optional<clsDirectoryItem> parseMlsdLine(const QString& line);

// One line of a LIST reply, Unix "ls -l" style or the DOS style of Windows servers.
// Times without a year fall in the year before nowUtc when they would be more than a
// day ahead of it. LIST times are taken as UTC.
FERROLINK_EXPORT std::optional<clsDirectoryItem> parseListLine(const QString& line, const QDateTime& nowUtc);

// Splits a listing into lines, decoding UTF-8.
FERROLINK_EXPORT QStringList lines(const QByteArray& listing);

} // namespace ListingParser
