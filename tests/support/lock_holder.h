#pragma once

#include "app/single_instance.h"
#include "files.h"

#include <QString>

// The process that holds a program folder's lock, by the first line of its lock file; 0 when there is none.
// For the tests that link the app library.
inline qint64 lockHolder(const QString &folder)
{
    return readFile(SingleInstance::lockFilePath(folder)).split('\n').value(0).toLongLong();
}
