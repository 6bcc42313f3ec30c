#pragma once

#include "network/ledger.h"

#include <QString>
#include <QStringList>

// The ledger's entries in its order, "wmid|level" each.
inline QStringList entries(const Ledger &ledger)
{
    QStringList out;
    for (int i = 0; i < ledger.Net_Count(); ++i)
        out.append(ledger.Net_WMID(i) + u'|' + QString::number(ledger.Net_Level(i)));
    return out;
}

// The list rows of one level, as "Моя сеть" shows them: "wmid (highest уровень)".
inline QStringList rowsOf(Ledger &ledger, int level)
{
    QStringList out;
    for (const Ledger::Listed &entry : ledger.levelEntries(level))
        out.append(entry.wmid + QStringLiteral(" (") + QString::number(entry.highest) + QStringLiteral(" уровень)"));
    return out;
}
