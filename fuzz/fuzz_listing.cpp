// Folder listings as a hostile server could send them, fed to the streaming reader in two
// pieces, MLSD and LIST alike. Entries must obey the name rules whatever the input.
#include "ListingParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* bytes = reinterpret_cast<const char*>(data);
    const QDateTime now(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC);
    for (const bool mlsd : {true, false}) {
        ListingParser::ListingReader reader(mlsd, now, 4096, 50);
        const qsizetype half = qsizetype(size / 2);
        if (reader.feed(bytes, half) && reader.feed(bytes + half, qsizetype(size) - half))
            reader.finish();
        for (const clsDirectoryItem& item : reader.entries()) {
            if (item.Filename.isEmpty() || item.Filename.contains(u'/') || item.Filename.contains(QChar(0)) ||
                item.Filename == u"." || item.Filename == u".." || item.FileSize < 0)
                std::abort();
        }
        if (!reader.error().isEmpty() && !reader.entries().isEmpty())
            std::abort(); // a failed listing gives nothing
    }
    return 0;
}
