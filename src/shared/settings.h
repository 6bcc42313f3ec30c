#pragma once

#include "shared/profile.h"
#include "shared/vesko_ini.h"

#include <QString>
#include <QStringList>

// What the program reads from vesko.ini in its folder (and --site from the command line). The profile
// window writes the file through VeskoIni::write.
struct Settings {
    QString siteBase;     // scheme and host, without a closing "/"
    QString createPrefix; // signing prefix of the create-page request
    QString renamePrefix; // signing prefix of the rename request
    Profile profile;
    QStringList problems; // what the participant is told about vesko.ini, one message each
    // The file's values as it holds them, refused ones included, for the window that mends them.
    VeskoIni::Values file;
    // No vesko.ini in the folder yet: the profile window is offered at start.
    bool offerProfile = false;

    static QString defaultSiteBase();
    static QString defaultCreatePrefix();
    static QString defaultRenamePrefix();

    // A missing file gives the defaults and no profile; one that is not a regular file, too large or
    // unreadable gives the same and a problem, and so does each value of another form than its key takes.
    // siteOverride, the --site of the command line, has been checked there and is taken as it stands.
    static Settings load(const QString &programFolder, const QString &siteOverride = {});

    // A project site address: http or https, a host, an optional port and an optional path; no user name,
    // query or fragment, so that every request goes to that host. Returned without its closing "/"; a null
    // string when the text is no such address.
    static QString siteAddress(QStringView text);
};
