// Flat ODF documents as a damaged or hostile template could be: read, every bookmark filled
// and range bookmarks taken out, written back, and the result read again.
#include "core/AppError.h"
#include "reports/OdfDocument.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        OdfDocument doc = OdfDocument::fromFlatXml(xml, QStringLiteral("fuzz.fodt"));
        const QStringList marks = doc.bookmarks();
        for (const QString& mark : marks) {
            doc.insertAfter(mark, QStringLiteral("<&>\t\n\"x\""));
            try {
                doc.removeBookmarked(mark);
            } catch (const AppError&) {
                // a point bookmark: nothing to take out
            }
        }
        OdfDocument::fromFlatXml(doc.flatXml(), QStringLiteral("again.fodt"));
    } catch (const AppError&) {
        // refused as no ODF text document, as it should be
    }
    return 0;
}
