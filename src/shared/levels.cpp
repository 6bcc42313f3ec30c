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

} // namespace Levels
