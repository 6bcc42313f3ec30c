#include "platform/regular_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

Status failedOpen(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return Status::Missing;
    case ENXIO: return Status::NotRegular; // a socket, or a device without its driver
    default: return Status::Unreadable;
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

Contents read(const QString &path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // What is opened is what is judged: fstat of the descriptor, not a look at the path beforehand. Opening
    // a FIFO without a writer does not wait (O_NONBLOCK), and a terminal does not become ours (O_NOCTTY).
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd() < 0)
        return {failedOpen(errno), {}};
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        return {Status::Unreadable, {}};
    if (!S_ISREG(st.st_mode))
        return {Status::NotRegular, {}};
    if (st.st_size > maxBytes)
        return {Status::TooLarge, {}};

    // Read to the end, not to st_size: the file may have grown, and some report a size of 0. The byte
    // beyond st_size takes the read that finds the end.
    QByteArray bytes(st.st_size > 0 ? qint64(st.st_size) + 1 : std::min<qint64>(4096, maxBytes + 1), Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        if (size == bytes.size()) {
            if (size > maxBytes)
                return {Status::TooLarge, {}};
            bytes.resize(std::min(2 * size, maxBytes + 1));
        }
        const qint64 got = ::read(file.fd(), bytes.data() + size, size_t(bytes.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {Status::Unreadable, {}};
        if (got == 0)
            break;
        size += got;
    }
    if (size > maxBytes)
        return {Status::TooLarge, {}};
    bytes.truncate(size);
    return {Status::Read, bytes};
}

} // namespace RegularFile
