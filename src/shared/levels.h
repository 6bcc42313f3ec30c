#pragma once

#include <QString>

namespace Levels {

constexpr int Count = 5; // 0 is "Начало", then levels 1 to 4

// The tab text of a level 0..4.
QString tabText(int level);

// The price of entering level 1..4 in WMZ; 0 for any other level.
double price(int level);

} // namespace Levels
