#pragma once

#include "shared/profile.h"
#include "shared/settings.h"

#include <QString>

// A participant's profile at his own level.
inline Profile profileAt(int level)
{
    Profile p;
    p.available = true;
    p.Current_Level = level;
    return p;
}

// The settings of a participant at `level` with the built-in keys, on the site at `base`; by default a
// site nobody serves.
inline Settings settingsAt(int level, const QString &base = QStringLiteral("http://127.0.0.1:9"))
{
    Settings s;
    s.siteBase = base;
    s.createPrefix = Settings::defaultCreatePrefix();
    s.renamePrefix = Settings::defaultRenamePrefix();
    s.profile = profileAt(level);
    return s;
}
