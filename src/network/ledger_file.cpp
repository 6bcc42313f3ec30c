#include "network/ledger_file.h"

#include "codec/ansi_code_page.h"
#include "network/ledger.h"
#include "network/ledger_copies.h"
#include "platform/atomic_write.h"
#include "platform/own_file.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace LedgerFile {

namespace {

// The fields of web.dat: separated by a comma or a line end (CR LF, LF or CR); a field that begins with a
// double quote runs to the next double quote, without escapes, and must end there.
class Reader {
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    qsizetype position() const { return m_p; }
    bool atEnd() const { return m_p == m_data.size(); }

    void skipBlankLines()
    {
        while (!atEnd() && (m_data[m_p] == '\r' || m_data[m_p] == '\n'))
            ++m_p;
    }

    // One field and the separator after it; false when there is no complete field here.
    bool field(QByteArrayView &text)
    {
        if (atEnd())
            return false;
        if (m_data[m_p] == '"') {
            const qsizetype close = std::find(m_data.begin() + m_p + 1, m_data.end(), '"') - m_data.begin();
            if (close == m_data.size())
                return false;
            text = m_data.sliced(m_p + 1, close - m_p - 1);
            m_p = close + 1;
            if (!atEnd() && !isSeparator(m_data[m_p]))
                return false;
        } else {
            const qsizetype from = m_p;
            while (!atEnd() && !isSeparator(m_data[m_p])) {
                // Save would write such a text back between quotes where it could not be read again.
                if (m_data[m_p] == '"')
                    return false;
                ++m_p;
            }
            text = m_data.sliced(from, m_p - from);
        }
        if (!atEnd() && m_data[m_p++] == '\r' && !atEnd() && m_data[m_p] == '\n')
            ++m_p;
        return true;
    }

private:
    static bool isSeparator(char c) { return c == ',' || c == '\r' || c == '\n'; }

    QByteArrayView m_data;
    qsizetype m_p = 0;
};

// A whole number in the signed 16-bit range: an optional minus sign and decimal digits, nothing else.
bool parseLevel(QByteArrayView text, qint16 &level)
{
    const bool negative = text.startsWith('-');
    if (negative)
        text = text.sliced(1);
    if (text.isEmpty())
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > 32768)
            return false;
    }
    value = negative ? -value : value;
    if (value > 32767)
        return false;
    level = qint16(value);
    return true;
}

// Puts out in the place of web.dat, the old file's bytes kept in backups/ first.
bool replace(const OwnFile::Target &target, const QString &folder, const QByteArray &out)
{
    if (target.kind == OwnFile::Kind::Refused)
        return false;
    QByteArray old;
    if (target.kind != OwnFile::Kind::Missing) {
        // One that cannot be read, and so not kept, is not replaced.
        RegularFile::Contents contents = RegularFile::read(target.path, MaxBytes);
        if (contents.status != RegularFile::Status::Read)
            return false;
        if (contents.bytes == out)
            return true;
        old = std::move(contents.bytes);
    }
    // A backup that cannot be written does not stop the save: the ledger holds what the file held.
    const QString backup = old.isEmpty() ? QString() : LedgerCopies::writeBackup(folder, old);
    // The ledger tells who paid the participant: a new file is his alone to read.
    if (!AtomicWrite::replace(target.path, out, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // A save that fails has replaced nothing, so its backup goes again.
        if (!backup.isEmpty())
            QFile::remove(backup);
        return false;
    }
    if (!backup.isEmpty())
        LedgerCopies::rotateBackups(folder);
    return true;
}

} // namespace

QString path(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("web.dat"));
}

void read(Ledger &ledger, QByteArrayView data)
{
    // Reading the same ledger again, as every opening of "Моя сеть" does, then allocates nothing.
    QList<Ledger::Entry> &entries = ledger.entriesToRead();
    const char16_t *toUnicode = Ansi::toUnicodeTable();
    qsizetype count = 0;
    QByteArray unread;
    Reader reader(data);
    reader.skipBlankLines();
    while (!reader.atEnd()) {
        const qsizetype entryStart = reader.position();
        QByteArrayView wmid, levelText;
        qint16 level = 0;
        if (count == Ledger::Capacity || !reader.field(wmid) || !reader.field(levelText) ||
            !parseLevel(levelText, level)) {
            unread = data.sliced(entryStart).toByteArray();
            break;
        }
        if (count == entries.size())
            entries.emplace_back();
        Ledger::Entry &e = entries[count++];
        e.wmid.resize(wmid.size());
        std::transform(wmid.begin(), wmid.end(), e.wmid.begin(),
                       [toUnicode](char c) { return QChar(toUnicode[static_cast<unsigned char>(c)]); });
        e.level = level;
        reader.skipBlankLines();
    }
    entries.resize(count);
    ledger.setUnreadTail(std::move(unread));
}

QByteArray bytes(const Ledger &ledger)
{
    QByteArray out;
    out.reserve(ledger.entries().size() * 24 + ledger.unreadTail().size());
    for (const Ledger::Entry &e : ledger.entries()) {
        out += '"';
        out += Ansi::encode(e.wmid);
        out += "\",";
        out += QByteArray::number(e.level);
        out += "\r\n";
    }
    out += ledger.unreadTail();
    return out;
}

bool load(Ledger &ledger, const QString &folder)
{
    if (ledger.hasUnsavedChanges())
        return true;
    const RegularFile::Contents file = RegularFile::read(path(folder), MaxBytes);
    if (file.status != RegularFile::Status::Read && file.status != RegularFile::Status::Missing)
        return false;
    read(ledger, file.bytes);
    return true;
}

bool save(Ledger &ledger, const QString &folder)
{
    const bool saved = replace(OwnFile::writeTarget(folder, QStringLiteral("web.dat")), folder, bytes(ledger));
    ledger.setUnsavedChanges(!saved);
    return saved;
}

} // namespace LedgerFile
