#include "supplements/BotCounter.h"

#include <limits>
#include <optional>

namespace {

// No row covers more than this; a course past it has no option, however large.
constexpr qint64 kMostCovered = MaxBottlesPerOption * qint64(std::numeric_limits<int>::max());

// The pills a course needs, or nothing when it is negative or past what any row covers
// (the plain product of three counts can pass even 64 bits).
std::optional<qint64> pillsNeeded(int days, int pills, int doses) {
    if (days < 0 || pills < 0 || doses < 0)
        return std::nullopt;
    qint64 needed = 1;
    for (const qint64 factor : {qint64(pills), qint64(doses), qint64(days)}) {
        if (factor != 0 && needed > kMostCovered / factor)
            return std::nullopt;
        needed *= factor;
    }
    return needed;
}

} // namespace

BottleOptions FindBestBotCount(const QList<int>& sizes, int days, int pills, int doses) {
    BottleOptions rows{};
    const std::optional<qint64> needed = pillsNeeded(days, pills, doses);
    if (!needed)
        return rows;
    for (int e = 0; e < BottleOptionRows; ++e) {
        const qint64 size = e < sizes.size() ? sizes[e] : 0;
        for (qint64 k = 1; k <= MaxBottlesPerOption; ++k) {
            if (k * size >= *needed) {
                rows[size_t(e)] = {int(k), int(k * size - *needed), int(size)};
                break;
            }
        }
    }
    return rows;
}
