#include "shared/profile.h"

#include <QRegularExpression>
#include <QSettings>

Profile Profile::read(QSettings &ini)
{
    Profile p;
    if (!ini.childGroups().contains(QStringLiteral("profile")))
        return p;
    ini.beginGroup(QStringLiteral("profile"));
    const QString levelText = ini.value(QStringLiteral("level")).toString().trimmed();
    const QString email = ini.value(QStringLiteral("curator_email")).toString();
    const QString credential = ini.value(QStringLiteral("credential")).toString();
    ini.endGroup();

    static const QRegularExpression oneDigit(QStringLiteral("^[0-4]$"));
    if (!oneDigit.match(levelText).hasMatch())
        return p;
    p.available = true;
    p.Current_Level = levelText.toInt();
    p.Curator_EMail = email;
    p.Credential = credential;
    return p;
}
