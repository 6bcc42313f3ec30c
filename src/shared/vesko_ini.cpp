#include "shared/vesko_ini.h"

#include "platform/atomic_write.h"
#include "platform/own_file.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>

namespace VeskoIni {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// One line of the text, by its byte positions.
struct Line {
    enum class Kind { Other, Header, Key };
    Kind kind = Kind::Other;
    qsizetype begin = 0;                    // its first byte
    qsizetype end = 0;                      // where its line end begins
    qsizetype next = 0;                     // the first byte after its line end
    bool ended = false;                     // it has a line end: it is not the last line of a text without one
    QByteArray name;                        // of a section header, or of a key
    QByteArray section;                     // of a key: the section it stands in
    qsizetype valueBegin = 0, valueEnd = 0; // of a key: its value, quotes included, blanks around it aside

    QByteArrayView value(const QByteArray &bytes) const
    {
        QByteArrayView v = QByteArrayView(bytes).sliced(valueBegin, valueEnd - valueBegin);
        return isQuoted(v) ? v.sliced(1, v.size() - 2) : v;
    }
    static bool isQuoted(QByteArrayView v) { return v.size() >= 2 && v.startsWith('"') && v.endsWith('"'); }
};

QList<Line> linesOf(const QByteArray &bytes)
{
    QList<Line> lines;
    QByteArray section;
    qsizetype at = bytes.startsWith(kByteOrderMark) ? 3 : 0;
    while (at < bytes.size()) {
        Line line;
        line.begin = at;
        const qsizetype newline = bytes.indexOf('\n', at);
        line.next = newline < 0 ? bytes.size() : newline + 1;
        line.end = newline < 0 ? bytes.size() : newline;
        line.ended = newline >= 0;
        if (line.end > line.begin && bytes.at(line.end - 1) == '\r')
            --line.end;
        at = line.next;

        qsizetype first = line.begin, last = line.end;
        while (first < last && isBlank(bytes.at(first)))
            ++first;
        while (last > first && isBlank(bytes.at(last - 1)))
            --last;
        const QByteArrayView text = QByteArrayView(bytes).sliced(first, last - first);
        if (text.startsWith('[') && text.endsWith(']') && text.size() >= 2) {
            line.kind = Line::Kind::Header;
            line.name = text.sliced(1, text.size() - 2).trimmed().toByteArray();
            section = line.name;
        } else if (const qsizetype eq = text.indexOf('=');
                   eq > 0 && !text.startsWith(';') && !text.startsWith('#') && !section.isEmpty()) {
            const QByteArrayView key = text.first(eq).trimmed();
            if (!key.isEmpty()) {
                line.kind = Line::Kind::Key;
                line.name = key.toByteArray();
                line.section = section;
                line.valueBegin = first + eq + 1;
                while (line.valueBegin < last && isBlank(bytes.at(line.valueBegin)))
                    ++line.valueBegin;
                line.valueEnd = last;
            }
        }
        lines.append(line);
    }
    return lines;
}

// The line end the file uses: that of its first line, LF when it has none.
QByteArray lineEndOf(const QByteArray &bytes)
{
    const qsizetype newline = bytes.indexOf('\n');
    return newline > 0 && bytes.at(newline - 1) == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

// As it must stand after "=" to be read back as it is: quoted when the reader would take blanks or quotes
// off it, or when the old value was quoted.
QByteArray written(const QString &value, bool quoted)
{
    const QByteArray v = value.toUtf8();
    const bool blankAround = !v.isEmpty() && (isBlank(v.front()) || isBlank(v.back()));
    if (quoted || blankAround || Line::isQuoted(v))
        return '"' + v + '"';
    return v;
}

QByteArray edited(const QByteArray &bytes, const Edit &edit)
{
    const QByteArray section = edit.section.toUtf8(), key = edit.key.toUtf8();
    const QList<Line> lines = linesOf(bytes);
    const QByteArray eol = lineEndOf(bytes);

    const Line *counts = nullptr;
    const Line *lastOfSection = nullptr; // the header or key line after which a missing key goes
    for (const Line &line : lines) {
        if (line.kind == Line::Kind::Header && line.name == section)
            lastOfSection = &line;
        if (line.kind == Line::Kind::Key && line.section == section) {
            lastOfSection = &line;
            if (line.name == key)
                counts = &line;
        }
    }
    QByteArray out = bytes;
    if (counts) {
        if (QString::fromUtf8(counts->value(bytes)) == edit.value)
            return out;
        const QByteArrayView old =
            QByteArrayView(bytes).sliced(counts->valueBegin, counts->valueEnd - counts->valueBegin);
        out.replace(counts->valueBegin, counts->valueEnd - counts->valueBegin,
                    written(edit.value, Line::isQuoted(old)));
        return out;
    }
    const QByteArray keyLine = key + '=' + written(edit.value, false);
    if (lastOfSection) {
        // The last line of the file keeps having no line end when it had none.
        if (!lastOfSection->ended)
            out.insert(lastOfSection->next, eol + keyLine);
        else
            out.insert(lastOfSection->next, keyLine + eol);
        return out;
    }
    const qsizetype content = bytes.startsWith(kByteOrderMark) ? 3 : 0;
    if (out.size() > content && !out.endsWith('\n'))
        out.append(eol);
    out.append('[' + section + ']' + eol + keyLine + eol);
    return out;
}

} // namespace

QString path(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("vesko.ini"));
}

Values parse(const QByteArray &bytes)
{
    Values values;
    for (const Line &line : linesOf(bytes)) {
        if (line.kind == Line::Kind::Key)
            values.insert(QString::fromUtf8(line.section + '/' + line.name), QString::fromUtf8(line.value(bytes)));
    }
    return values;
}

QByteArray edited(const QByteArray &bytes, const QList<Edit> &edits)
{
    QByteArray out = bytes;
    for (const Edit &edit : edits)
        out = edited(out, edit);
    return out;
}

Written write(const QString &programFolder, const QList<Edit> &edits)
{
    for (const Edit &edit : edits) {
        if (edit.value.contains(u'\n') || edit.value.contains(u'\r'))
            return Written::Failed; // it would become a line of its own
    }
    const OwnFile::Target target = OwnFile::writeTarget(programFolder, QStringLiteral("vesko.ini"));
    QByteArray old;
    switch (target.kind) {
    case OwnFile::Kind::Refused: return Written::NotRegular;
    case OwnFile::Kind::Missing: break;
    case OwnFile::Kind::Regular:
    case OwnFile::Kind::LinkInside: {
        const RegularFile::Contents contents = RegularFile::read(target.path, FileLimit);
        switch (contents.status) {
        case RegularFile::Status::Read: old = contents.bytes; break;
        case RegularFile::Status::Missing:
        case RegularFile::Status::NotRegular: return Written::NotRegular; // changed since the look above
        case RegularFile::Status::TooLarge:
        case RegularFile::Status::Unreadable: return Written::Unreadable;
        }
        break;
    }
    }
    return AtomicWrite::replaceWithPermissions(target.path, edited(old, edits), QFile::ReadOwner | QFile::WriteOwner)
               ? Written::Yes
               : Written::Failed;
}

} // namespace VeskoIni
