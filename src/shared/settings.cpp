#include "shared/settings.h"

#include <QDir>
#include <QSettings>

namespace {

QString withoutClosingSlash(QString base)
{
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

} // namespace

QString Settings::defaultSiteBase()
{
    return QStringLiteral("https://zarnet.example");
}

// The site holds the same two values; they are settings so that a site can change them.
QString Settings::defaultCreatePrefix()
{
    return QStringLiteral("nokvn4olr1dh8z39km0ps31873pp4dqh:");
}

QString Settings::defaultRenamePrefix()
{
    return QStringLiteral("05sucwj9mxhlmf9hqkj2nd1azdvz5z:");
}

Settings Settings::load(const QString &programFolder, const QString &siteOverride)
{
    QSettings ini(QDir(programFolder).filePath(QStringLiteral("vesko.ini")), QSettings::IniFormat);
    Settings s;
    s.siteBase = ini.value(QStringLiteral("site/base"), defaultSiteBase()).toString();
    if (!siteOverride.isEmpty())
        s.siteBase = siteOverride;
    s.siteBase = withoutClosingSlash(s.siteBase.trimmed());
    s.createPrefix = ini.value(QStringLiteral("site/create_prefix"), defaultCreatePrefix()).toString();
    s.renamePrefix = ini.value(QStringLiteral("site/rename_prefix"), defaultRenamePrefix()).toString();
    s.profile = Profile::read(ini);
    return s;
}
