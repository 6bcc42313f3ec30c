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
