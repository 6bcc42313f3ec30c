#pragma once

#include <QString>

#include <optional>

struct Settings;

// What the profile window edits, as its boxes hold it.
struct ProfileFields {
    QString site;
    int level = 0;        // 0..4; -1 while none is chosen (the file's level was refused)
    QString refusedLevel; // that refused level, as the file holds it
    QString curatorEMail;
    QString credential;
};

namespace ProfileForm {

enum class Field { Site, Level, CuratorEMail, Credential };

struct Refusal {
    Field field;
    QString text;
};

// The boxes as the window opens: what vesko.ini holds, a value the program refused included, so that it
// can be mended there; else what the program goes by now.
ProfileFields fromSettings(const Settings &settings);

// The first field, in the window's order, that cannot be saved as it is, and why.
std::optional<Refusal> check(const ProfileFields &fields);

// Writes checked fields into the folder's vesko.ini; what went wrong, or an empty text.
QString save(const QString &programFolder, const ProfileFields &fields);

// The saved profile and site count from now on.
void apply(const ProfileFields &fields, Settings &settings);

} // namespace ProfileForm
