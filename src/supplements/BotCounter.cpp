#include "supplements/BotCounter.h"

BottleOptions FindBestBotCount(const QList<int>& sizes, int days, int pills, int doses) {
    BottleOptions rows{};
    const qint64 needed = qint64(pills) * doses * days;
    for (int e = 0; e < BottleOptionRows; ++e) {
        const qint64 size = e < sizes.size() ? sizes[e] : 0;
        for (qint64 k = 1; k <= MaxBottlesPerOption; ++k) {
            if (k * size >= needed) {
                rows[size_t(e)] = {int(k), int(k * size - needed), int(size)};
                break;
            }
        }
    }
    return rows;
}
