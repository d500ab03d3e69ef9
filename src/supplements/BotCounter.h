#pragma once

#include <QList>
#include <array>

// "How many bottles do I need?": for each bottle size of a supplement, the fewest bottles
// (1 to 17) that cover a course, and the pills left over.
struct BottleOption {
    int bottles = 0; // 0: this size cannot cover the course with 17 bottles
    int leftOver = 0;
    int sizeUsed = 0;
    bool available() const { return bottles > 0; }
    friend bool operator==(const BottleOption&, const BottleOption&) = default;
};

inline constexpr int BottleOptionRows = 16;
inline constexpr int MaxBottlesPerOption = 17;
using BottleOptions = std::array<BottleOption, BottleOptionRows>;

// Rows follow the sizes in list order; rows past the list are size 0. Wide arithmetic: any
// course the screens allow is counted; a course no row could cover, however large, or a
// negative count gives no option at all.
BottleOptions FindBestBotCount(const QList<int>& sizes, int days, int pills, int doses);
