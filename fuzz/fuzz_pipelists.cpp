// The pipe-separated lists of the catalogue ("|3|17|", "|60|120|") as a catalogue file or a
// user could type them.
#include "analysis/Catalogue.h"
#include "core/TextRules.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    PipeListItems(text);
    if (const auto items = PipeItems(text))
        for (const QString& item : *items)
            if (item.contains(u'|'))
                std::abort();
    BottleSizes(text);
    LinkedQuestions(text);
    return 0;
}
