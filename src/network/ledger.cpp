#include "network/ledger.h"

#include "shared/levels.h"

#include <QHash>

#include <algorithm>

bool Ledger::add(const QString &wmid, qint16 level)
{
    if (isFull())
        return false;
    m_entries.append({wmid, level});
    if (m_highestKnown) {
        // The new entry may raise the highest level of its WMID, in every entry of it. (Its stored text,
        // not the argument: that may have been an entry's own, moved by the append.)
        const QString &added = m_entries.constLast().wmid;
        const qint16 highest = highestLevel(added);
        m_highest.append(highest);
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].wmid == added)
                m_highest[i] = highest;
        }
    }
    return true;
}

void Ledger::remove(QString wmid)
{
    // The highest levels of the other WMIDs stay as they are.
    if (m_highestKnown) {
        qsizetype kept = 0;
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].wmid != wmid)
                m_highest[kept++] = m_highest[i];
        }
        m_highest.resize(kept);
    }
    m_entries.removeIf([&wmid](const Entry &e) { return e.wmid == wmid; });
}

QList<Ledger::Entry> &Ledger::entriesToRead()
{
    m_highestKnown = false;
    return m_entries;
}

QList<Ledger::Listed> Ledger::levelEntries(int level)
{
    if (!m_highestKnown) {
        QHash<QStringView, qint16> highest;
        highest.reserve(m_entries.size());
        for (const Entry &e : m_entries) {
            qint16 &h = highest[e.wmid];
            h = std::max(h, e.level);
        }
        m_highest.resize(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_highest[i] = highest.value(m_entries[i].wmid);
        m_highestKnown = true;
    }
    QList<Listed> listed;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].level == level)
            listed.append({m_entries[i].wmid, m_highest[i]});
    }
    return listed;
}

qint16 Ledger::highestLevel(const QString &wmid) const
{
    qint16 highest = 0;
    for (const Entry &e : m_entries) {
        if (e.wmid == wmid)
            highest = std::max(highest, e.level);
    }
    return highest;
}

double Ledger::earnings() const
{
    double s = 0;
    for (const Entry &e : m_entries)
        s += Levels::price(e.level);
    return s;
}

int Ledger::noticeLevel(double earnings, int currentLevel)
{
    switch (currentLevel) {
    case 1: return earnings > 0.04 ? 2 : 0;
    case 2: return earnings > 0.25 ? 3 : 0;
    case 3: return earnings > 15 ? 4 : 0;
    default: return 0;
    }
}
