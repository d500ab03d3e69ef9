/*
 * Decides whether a text is a known two-letter postal code by looking it up in a fixed, sorted
 * list of 57 abbreviations. The input is trimmed and upper-cased, anything not exactly two ASCII
 * characters is refused, and the rest is converted to Latin-1 bytes and found by binary search.
 */
#include "clinic/CheckState.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Sorted, so a binary search finds an entry.
constexpr std::array<std::string_view, 57> kAbbreviations = {
    "AK", "AL", "AR", "AS", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "GU", "HI", "IA", "ID", "IL", "IN", "KS",
    "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MP", "MS", "MT", "NC", "ND", "NE", "NH", "NJ", "NM", "NV", "NY",
    "OH", "OK", "OR", "PA", "PR", "RI", "SC", "SD", "TN", "TX", "UM", "UT", "VA", "VI", "VT", "WA", "WI", "WV", "WY"};

// Checked at compile time: an entry added out of order would make binary_search miss codes without
// any error, so the build fails instead.
static_assert(std::is_sorted(kAbbreviations.begin(), kAbbreviations.end()));

} // namespace

bool CheckState(const QString& text) {
    const QString code = text.trimmed().toUpper();
    // Refusing characters above 0x7f here means the Latin-1 conversion below yields exactly the
    // two bytes that were typed.
    if (code.size() != 2 || code.at(0).unicode() > 0x7f || code.at(1).unicode() > 0x7f)
        return false;
    const QByteArray latin = code.toLatin1();
    return std::binary_search(kAbbreviations.begin(), kAbbreviations.end(),
                              std::string_view(latin.constData(), latin.size()));
}
