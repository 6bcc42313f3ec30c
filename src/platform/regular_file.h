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

} // namespace RegularFile
