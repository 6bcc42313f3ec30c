#pragma once

#include <QString>

class QSettings;

// The participant profile. Without one the level counts as 0 and the texts are empty.
struct Profile {
    bool available = false;
    int Current_Level = 0;
    QString Curator_EMail;
    QString Credential;

    // Reads the [profile] group; a missing group or a level that is not a whole number 0..4 gives no profile.
    static Profile read(QSettings &ini);
};
