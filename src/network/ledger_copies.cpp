#include "network/ledger_copies.h"

#include "platform/atomic_write.h"
#include "platform/own_file.h"
#include "platform/regular_file.h"
#include "platform/state_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <sys/stat.h>

namespace LedgerCopies {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr int kKeptBackups = 20;
const QString kBackups = QStringLiteral("backups"); // in the program folder
const QString kRescue = QStringLiteral("rescue");   // in the state folder
// The names of the rescue copies the participant has been told of, one a line.
const QString kTold = QStringLiteral("told");

const QRegularExpression &copyName()
{
    static const QRegularExpression name(QStringLiteral("^web\\.dat-(\\d{8}-\\d{6})(?:-(\\d{1,9}))?$"));
    return name;
}

// A folder itself, not a link to one: what a link leads to is not the program's to trim.
bool isRealFolder(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The copies in folder, oldest first: regular files of that name only, and none when folder is a link.
QStringList copies(const QString &folder)
{
    struct Copy {
        QString stamp;
        int number;
        QString name;
    };
    if (!isRealFolder(folder))
        return {};
    QList<Copy> found;
    const QDir dir(folder);
    // Regular files only, as the listing itself tells them: no link, FIFO, device or socket.
    for (const QString &name : dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted)) {
        const QRegularExpressionMatch m = copyName().match(name);
        if (m.hasMatch())
            found.append({m.captured(1), m.hasCaptured(2) ? m.captured(2).toInt() : 1, name});
    }
    // By time, then by number: "-10" comes after "-9", not after "-1".
    std::sort(found.begin(), found.end(), [](const Copy &a, const Copy &b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
    });
    QStringList out;
    out.reserve(found.size());
    for (const Copy &c : found)
        out.append(dir.filePath(c.name));
    return out;
}

QSet<QString> toldNames(const QString &folder)
{
    const RegularFile::Contents told = RegularFile::read(QDir(folder).filePath(kTold), 1024 * 1024);
    QSet<QString> names;
    for (const QByteArray &line : told.bytes.split('\n'))
        if (!line.isEmpty())
            names.insert(QFile::decodeName(line));
    return names;
}

} // namespace

QString write(const QString &folder, const QByteArray &bytes, const QDateTime &when)
{
    const QString stem = QStringLiteral("web.dat-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const auto nameFor = [&stem](int n) {
        return n == 1 ? stem : n < 1000 ? stem + u'-' + QString::number(n) : QString();
    };
    return AtomicWrite::createNew(folder, nameFor, bytes, kOwnerOnly);
}

QString backupFolder(const QString &programFolder)
{
    return QDir(programFolder).filePath(kBackups);
}

QString writeBackup(const QString &programFolder, const QByteArray &old)
{
    // A link in the place of backups/ is not followed: the rotation deletes files there.
    if (!OwnFile::ownSubfolder(programFolder, kBackups))
        return {};
    return write(backupFolder(programFolder), old, QDateTime::currentDateTime());
}

void rotateBackups(const QString &programFolder)
{
    const QStringList kept = copies(backupFolder(programFolder));
    for (qsizetype i = 0; i + kKeptBackups < kept.size(); ++i)
        QFile::remove(kept[i]);
}

QString rescue(const QByteArray &bytes)
{
    const QString folder = StateFolder::subfolder(kRescue);
    return folder.isEmpty() ? QString() : write(folder, bytes, QDateTime::currentDateTime());
}

QStringList untoldRescues()
{
    // Looked at where it would be, not made: most starts have nothing to tell.
    const QString folder = QDir(StateFolder::path()).filePath(kRescue);
    const QStringList all = copies(folder);
    if (all.isEmpty())
        return {};
    const QSet<QString> told = toldNames(folder);
    QStringList out;
    for (const QString &path : all)
        if (!told.contains(QFileInfo(path).fileName()))
            out.append(path);
    return out;
}

void markTold(const QString &rescuePath)
{
    const QString folder = QFileInfo(rescuePath).path();
    // Names of copies that have gone since are forgotten.
    QSet<QString> present;
    for (const QString &path : copies(folder))
        present.insert(QFileInfo(path).fileName());
    QSet<QString> told = toldNames(folder) & present;
    told.insert(QFileInfo(rescuePath).fileName());
    QStringList names(told.begin(), told.end());
    names.sort();
    QByteArray bytes;
    for (const QString &name : names)
        bytes += QFile::encodeName(name) + '\n';
    OwnFile::replace(folder, kTold, bytes, kOwnerOnly);
}

} // namespace LedgerCopies
