#pragma once

#include "shared/profile.h"

#include <QString>

// What the program reads from vesko.ini in its folder (and --site from the command line).
// The program never writes the file.
struct Settings {
    QString siteBase;     // scheme and host, without a closing "/"
    QString createPrefix; // signing prefix of the create-page request
    QString renamePrefix; // signing prefix of the rename request
    Profile profile;

    static QString defaultSiteBase();
    static QString defaultCreatePrefix();
    static QString defaultRenamePrefix();

    // A missing or unreadable file gives the defaults and no profile.
    static Settings load(const QString &programFolder, const QString &siteOverride = {});
};
