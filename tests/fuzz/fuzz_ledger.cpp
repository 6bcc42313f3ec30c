// The web.dat reader on any bytes: it reads by the rules, keeps what it could not take in, and what it
// writes back loads as the same entries and the same bytes.
#include "codec/ansi_code_page.h"
#include "network/ledger.h"
#include "network/ledger_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The reading rules of web.dat, plainly, one byte at a time: the ledger's own reader must agree with them
// on every input. Fields end at a comma or a line end (CR LF, LF or CR); a quoted field runs to the next
// quote and must end there; an unquoted one holds no quote; a level is a whole number in 16 bits; blank
// lines between entries are skipped. What follows the first entry that cannot be read, or the 2001st, is
// kept as it stands.
class Model {
public:
    struct Entry {
        qsizetype from, size; // the WMID's bytes in the input
        qint16 level;
    };

    explicit Model(const QByteArray &in) : m_in(in)
    {
        skipBlank();
        while (m_p < m_in.size()) {
            const qsizetype start = m_p;
            Entry e{};
            qsizetype levelFrom = 0, levelSize = 0;
            if (int(entries.size()) == Ledger::Capacity || !field(e.from, e.size) || !field(levelFrom, levelSize) ||
                !level(levelFrom, levelSize, e.level)) {
                unreadFrom = start;
                break;
            }
            entries.push_back(e);
            skipBlank();
        }
    }

    bool sameAs(const Ledger &ledger) const
    {
        if (ledger.Net_Count() != qsizetype(entries.size()))
            return false;
        for (int i = 0; i < ledger.Net_Count(); ++i) {
            const Entry &e = entries[i];
            const QStringView wmid = ledger.Net_WMID(i);
            if (ledger.Net_Level(i) != e.level || wmid.size() != e.size)
                return false;
            for (qsizetype k = 0; k < e.size; ++k)
                if (wmid[k].unicode() != Ansi::toUnicode(static_cast<unsigned char>(m_in[e.from + k])))
                    return false;
        }
        return true;
    }

    // What Save must write: every entry as a saved line, then the rest as it stands.
    QByteArray saved() const
    {
        QByteArray out;
        for (const Entry &e : entries) {
            out += '"';
            out += QByteArrayView(m_in).sliced(e.from, e.size);
            out += "\",";
            out += QByteArray::number(e.level);
            out += "\r\n";
        }
        if (unreadFrom >= 0)
            out += QByteArrayView(m_in).sliced(unreadFrom);
        return out;
    }

    std::vector<Entry> entries;
    qsizetype unreadFrom = -1;

private:
    bool separator(qsizetype at) const { return m_in[at] == ',' || m_in[at] == '\r' || m_in[at] == '\n'; }

    void skipBlank()
    {
        while (m_p < m_in.size() && (m_in[m_p] == '\r' || m_in[m_p] == '\n'))
            ++m_p;
    }

    bool field(qsizetype &from, qsizetype &size)
    {
        if (m_p == m_in.size())
            return false;
        if (m_in[m_p] == '"') {
            const qsizetype close = m_in.indexOf('"', m_p + 1);
            if (close < 0)
                return false;
            from = m_p + 1;
            size = close - from;
            m_p = close + 1;
            if (m_p < m_in.size() && !separator(m_p))
                return false;
        } else {
            from = m_p;
            while (m_p < m_in.size() && !separator(m_p))
                if (m_in[m_p++] == '"')
                    return false;
            size = m_p - from;
        }
        if (m_p < m_in.size() && m_in[m_p++] == '\r' && m_p < m_in.size() && m_in[m_p] == '\n')
            ++m_p;
        return true;
    }

    bool level(qsizetype from, qsizetype size, qint16 &out) const
    {
        const bool negative = size > 0 && m_in[from] == '-';
        if (size == qsizetype(negative))
            return false;
        qint64 value = 0;
        for (qsizetype i = from + negative; i < from + size; ++i) {
            if (m_in[i] < '0' || m_in[i] > '9')
                return false;
            value = std::min<qint64>(value * 10 + (m_in[i] - '0'), 1 << 20);
        }
        value = negative ? -value : value;
        if (value < -32768 || value > 32767)
            return false;
        out = qint16(value);
        return true;
    }

    const QByteArray &m_in;
    qsizetype m_p = 0;
};

// The same entries in the same order, the first `count` of b against all of a.
bool sameEntries(const Ledger &a, const Ledger &b, int count)
{
    if (a.Net_Count() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (a.Net_Level(i) != b.Net_Level(i) || a.Net_WMID(i) != b.Net_WMID(i))
            return false;
    return true;
}

const QString &folder()
{
    // A memory file system where there is one: every run saves, and a disk would spend it on syncing.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz_ledger-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_ledger-XXXXXX"));
    static const QString path = dir.path();
    if (!dir.isValid())
        std::abort();
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString &dir = folder();
    const QString path = LedgerFile::path(dir);
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    writeFile(path, input);

    Ledger first;
    if (!LedgerFile::load(first, dir))
        std::abort();
    const Model model(input);
    const QByteArray written = LedgerFile::bytes(first);
    if (!model.sameAs(first) || written != model.saved())
        std::abort();
    if (!LedgerFile::save(first, dir) || first.hasUnsavedChanges() || readFile(path) != written)
        std::abort();

    Ledger second;
    if (!LedgerFile::load(second, dir))
        std::abort();
    if (!sameEntries(second, first, first.Net_Count()) || LedgerFile::bytes(second) != written)
        std::abort();

    // An entry added in front of what was not taken in survives the next save and load as well.
    if (!second.isFull()) {
        if (!second.add(QStringLiteral("7"), 2) || !LedgerFile::save(second, dir))
            std::abort();
        Ledger third;
        if (!LedgerFile::load(third, dir))
            std::abort();
        const int last = second.Net_Count() - 1;
        if (!sameEntries(third, second, last + 1) || third.Net_WMID(last) != u"7" || third.Net_Level(last) != 2 ||
            LedgerFile::bytes(third) != readFile(path))
            std::abort();
    }
    return 0;
}
