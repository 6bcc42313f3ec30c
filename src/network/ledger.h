#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The participant's ledger of his network: the entries, WMID and level, in the order of the file and of
// adding, and what is worked out of them. Program-wide state that lives for the whole run; web.dat is
// ledger_file's, the texts shown of it ledger_text's.
class Ledger {
public:
    static constexpr int Capacity = 2001;

    struct Entry {
        QString wmid;
        qint16 level = 0;
    };
    // One row of a level's list: an entry of that level and the highest level of its WMID.
    struct Listed {
        QString wmid;
        qint16 highest = 0;
    };
    // The row the list hands to the participant view: the WMID it stands for and the text it shows.
    struct Row {
        QString wmid;
        QString text;
    };

    qint16 Net_Count() const { return qint16(m_entries.size()); }
    const QString &Net_WMID(int i) const { return m_entries.at(i).wmid; }
    qint16 Net_Level(int i) const { return m_entries.at(i).level; }
    const QList<Entry> &entries() const { return m_entries; }

    const Row &Net_Row() const { return m_row; }
    void setNet_Row(Row row) { m_row = std::move(row); }

    bool isFull() const { return m_entries.size() >= Capacity; }
    // Appends one entry; false, changing nothing, when the ledger is full.
    bool add(const QString &wmid, qint16 level);
    // Removes every entry with exactly this WMID, at every level. By value: the argument may well be
    // Net_WMID() of an entry that goes.
    void remove(QString wmid);

    // The entries of one level in ledger order, each with the highest level of its WMID. Not const: the
    // first listing after a change of the entries works out the highest levels, which add() keeps up to date.
    QList<Listed> levelEntries(int level);
    // The highest level of the WMID's entries, never below 0; 0 when it has none.
    qint16 highestLevel(const QString &wmid) const;
    // The total earned, summed in ledger order.
    double earnings() const;
    // 2, 3 or 4 when the earnings cover the next level; 0 when there is nothing to announce.
    static int noticeLevel(double earnings, int currentLevel);

    // What the file held beyond the entries it gave, kept to be written back after them.
    const QByteArray &unreadTail() const { return m_unread; }
    // True after a failed save, until a save succeeds: the ledger in memory is newer than the file.
    bool hasUnsavedChanges() const { return m_unsaved; }
    void setUnsavedChanges(bool unsaved) { m_unsaved = unsaved; }

    // For the file's reader: the entries to fill in place (the strings held lend their room to the ones
    // read) and the rest it could not take in.
    QList<Entry> &entriesToRead();
    void setUnreadTail(QByteArray tail) { m_unread = std::move(tail); }

private:
    QList<Entry> m_entries;
    QList<qint16> m_highest; // by entry, the highest level of its WMID; valid while m_highestKnown
    bool m_highestKnown = false;
    Row m_row;
    QByteArray m_unread;
    bool m_unsaved = false;
};
