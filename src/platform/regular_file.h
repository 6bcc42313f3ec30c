#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole file only when it is a regular file (after following links), without ever blocking: a FIFO,
// a device, a socket or a folder is refused, and so is a file larger than the caller allows.
namespace RegularFile {

enum class Status {
    Read,       // bytes holds the whole file
    Missing,    // nothing at that path (a dangling link included)
    NotRegular, // a FIFO, a device, a socket or a folder
    TooLarge,   // more than maxBytes; nothing was read into memory
    Unreadable, // no permission, or a read error
};

struct Contents {
    Status status = Status::Missing;
    QByteArray bytes; // empty unless status is Read
};

Contents read(const QString &path, qint64 maxBytes);

// For tests: the call that reads from the open file, as ::read(2) is called; nullptr restores ::read.
// Root reads files of mode 000, so a test makes the read fail here instead.
using ReadCall = qint64 (*)(int fd, void *buffer, qint64 size);
void setReadCallForTesting(ReadCall call);

} // namespace RegularFile
