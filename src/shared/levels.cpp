#include "shared/levels.h"

namespace Levels {

QString tabText(int level)
{
    switch (level) {
    case 0: return QStringLiteral("Начало");
    case 1: return QStringLiteral("1 Уровень");
    case 2: return QStringLiteral("2 Уровень");
    case 3: return QStringLiteral("3 Уровень");
    case 4: return QStringLiteral("4 Уровень");
    default: return {};
    }
}

double price(int level)
{
    switch (level) {
    case 1: return 0.01;
    case 2: return 0.02;
    case 3: return 0.25;
    case 4: return 15;
    default: return 0;
    }
}

} // namespace Levels
