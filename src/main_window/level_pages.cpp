#include "main_window/level_pages.h"

#include "codec/ansi_code_page.h"
#include "codec/codec.h"
#include "platform/atomic_write.h"
#include "shared/levels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QResource>

#include <sys/stat.h>
#include <unistd.h>

namespace LevelPages {

namespace {

constexpr qsizetype kTrailer = 6;

// The pages are no secret: the web engine and the participant read them as any page.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    return AtomicWrite::replace(path, bytes,
                                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
}

} // namespace

QString Page_Decode(qint16 resourceNumber)
{
    // Looking a resource up by its path costs more than decoding a small page: keep what was found.
    // Uncompressed resources are views into the executable itself; nothing is copied.
    static QHash<qint16, QByteArray> found;
    auto it = found.constFind(resourceNumber);
    if (it == found.cend()) {
        const QResource resource(QStringLiteral(":/CUSTOM/%1").arg(resourceNumber));
        QByteArray bytes;
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
        else if (resource.isValid())
            bytes = resource.uncompressedData();
        it = found.insert(resourceNumber, bytes);
    }
    return pageFromStored(*it);
}

QString pageFromStored(QByteArrayView stored)
{
    if (stored.size() <= kTrailer)
        return {};
    return decodeStored(stored.first(stored.size() - kTrailer));
}

QString pageFilePath(const QString &folder, int level)
{
    return QDir(folder).filePath(QStringLiteral("Level%1.htm").arg(level));
}

QString writeIfMissing(const QString &folder, int level)
{
    const QString path = pageFilePath(folder, level);
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        if (S_ISREG(st.st_mode))
            return path;
        // Not a page the program wrote: a link, a FIFO, a device, a socket is never shown (the browser would
        // follow it, list a folder or wait on a FIFO). It gives way to the page; a folder stays.
        if (S_ISDIR(st.st_mode) || ::unlink(name.constData()) != 0)
            return {};
    }
    QByteArray bytes = Ansi::encode(Page_Decode(static_cast<qint16>(level + 101)));
    bytes.append("\r\n");
    writeWhole(path, bytes);
    return ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) ? path : QString();
}

void killPageFiles(const QString &folder)
{
    // Only the program's own five names, in any case as on a system whose file names ignore it (name filters
    // ignore case); the participant's own pages in the folder stay.
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("level[0-4].htm")},
                                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        struct stat st {};
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        if (::lstat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
            ::unlink(path.constData()); // a link goes itself, never what it leads to
    }
}

void authorStoredPages(const QString &folder)
{
    const QDir dir(QDir(folder).filePath(QStringLiteral("1")));
    for (int i = 0; i < Levels::Count; ++i) {
        const QString input = dir.filePath(QStringLiteral("Level%1.htm").arg(i));
        QFile in(input);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        QByteArray out = Ansi::encode(Text_Code(Ansi::decode(in.readAll())));
        in.close();
        out.append("\r\n");
        writeWhole(input + QStringLiteral(".txt"), out);
    }
}

} // namespace LevelPages
