#pragma once

#include <QString>

namespace Levels {

constexpr int Count = 5; // 0 is "Начало", then levels 1 to 4

// The price of entering each level in WMZ, by level; "Начало" costs nothing.
inline constexpr double kPrices[Count] = {0, 0.01, 0.02, 0.25, 15};

// The tab text of a level 0..4.
QString tabText(int level);

// The price of entering level 1..4 in WMZ; 0 for any other level.
constexpr double price(int level)
{
    return level >= 1 && level < Count ? kPrices[level] : 0;
}

// What a participant whose highest level is this has paid in all: the prices of levels 1 up to it, summed
// from level 1 up; 0 for any other level.
constexpr double paidUpTo(int level)
{
    if (level < 1 || level >= Count)
        return 0;
    double sum = 0;
    for (int l = 1; l <= level; ++l)
        sum += price(l);
    return sum;
}
// The sums must be the very doubles of the decimal amounts the participant is shown.
static_assert(paidUpTo(1) == 0.01 && paidUpTo(2) == 0.03 && paidUpTo(3) == 0.28 && paidUpTo(4) == 15.28);

} // namespace Levels
