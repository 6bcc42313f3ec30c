#pragma once

#include <QString>

namespace ProgramFolder {

// The folder the program keeps its files in: the requested one (created when missing), else the
// executable's folder when it can be written, else the per-user data folder.
QString resolve(const QString &requested, const QString &executableFolder);

bool isWritable(const QString &folder);

} // namespace ProgramFolder
