#pragma once

#include <QString>

namespace ProgramFolder {

// A folder asked for by name (--folder), made when missing, as an absolute path; or why it cannot be the
// program's folder.
struct Requested {
    enum class Problem { None, CannotMake, NotAFolder, NotWritable };
    QString path;
    Problem problem = Problem::None;
};
Requested prepare(const QString &requested);

// The folder the program keeps its files in: the requested one (created when missing); else the
// executable's folder when it is a program folder of its own (it holds vesko.ini or web.dat, as an
// unpacked copy does) and can be written; else the per-user data folder. An installed program thus never
// writes beside its executable.
QString resolve(const QString &requested, const QString &executableFolder);

bool isWritable(const QString &folder);

} // namespace ProgramFolder
