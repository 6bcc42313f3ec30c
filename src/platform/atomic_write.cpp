#include "platform/atomic_write.h"

#include <QFileInfo>
#include <QSaveFile>

namespace AtomicWrite {

bool replace(const QString &path, const QByteArray &bytes, QFileDevice::Permissions newFilePermissions)
{
    const bool existed = QFileInfo::exists(path); // through a link, as QSaveFile resolves it
    QSaveFile file(path);
    // Writing in place would lose the old file if the write failed half-way.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile::commit() of Qt 6.4 can ignore a failed final flush and put a cut file in place of the old
    // one: commit only a clean write.
    if ((!existed && !file.setPermissions(newFilePermissions)) || file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace AtomicWrite
