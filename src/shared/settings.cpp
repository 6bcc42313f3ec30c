#include "shared/settings.h"

#include "platform/regular_file.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

namespace {

// The value of a key in a group of an INI text, exactly as it stands on its line (blanks around it and a
// pair of enclosing quotes aside): a "," or ";" in it is part of it, as it is of an address. The last one
// counts; a null string when there is none.
QString rawValue(const QByteArray &ini, QByteArrayView group, QByteArrayView key)
{
    QByteArray found;
    bool inGroup = false;
    bool seen = false;
    for (const QByteArray &whole : ini.split('\n')) {
        const QByteArrayView line = QByteArrayView(whole).trimmed();
        if (line.startsWith('[')) {
            inGroup = line.endsWith(']') && line.sliced(1, line.size() - 2).trimmed() == group;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inGroup || eq < 0 || line.first(eq).trimmed() != key)
            continue;
        QByteArrayView value = line.sliced(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.sliced(1, value.size() - 2);
        found = value.toByteArray();
        seen = true;
    }
    return seen ? QString::fromUtf8(found) : QString();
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

QString Settings::siteAddress(QStringView text)
{
    const QString t = text.trimmed().toString();
    // Only what an address of a site needs: no blank, "@", "?", "#", "\", "," or ";" that a browser could
    // read as a user name, a query, a fragment or a path of another host.
    static const QRegularExpression form(QStringLiteral("^[Hh][Tt][Tt][Pp][Ss]?://[A-Za-z0-9._~%:/\\[\\]-]+$"));
    if (!form.match(t).hasMatch())
        return {};
    const QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    QString base = t;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

Settings Settings::load(const QString &programFolder, const QString &siteOverride)
{
    Settings s;
    s.siteBase = defaultSiteBase();
    s.createPrefix = defaultCreatePrefix();
    s.renamePrefix = defaultRenamePrefix();

    const QString path = QDir(programFolder).filePath(QStringLiteral("vesko.ini"));
    // QSettings would block on a FIFO and read a link to a device without end: look at the file first.
    const RegularFile::Contents file = RegularFile::read(path, FileLimit);
    if (file.status == RegularFile::Status::Read) {
        QSettings ini(path, QSettings::IniFormat);
        s.createPrefix = ini.value(QStringLiteral("site/create_prefix"), s.createPrefix).toString();
        s.renamePrefix = ini.value(QStringLiteral("site/rename_prefix"), s.renamePrefix).toString();
        s.profile = Profile::read(ini);
        const QString base = rawValue(file.bytes, "site", "base");
        if (!base.isNull()) {
            const QString address = siteAddress(base);
            if (address.isNull())
                s.problems.append(
                    QStringLiteral("Неверная настройка base в разделе [site] файла vesko.ini: нужен адрес "
                                   "вида https://сайт без имени пользователя, запроса и фрагмента. "
                                   "Используется адрес ") +
                    defaultSiteBase() + u'.');
            else
                s.siteBase = address;
        }
    } else if (file.status != RegularFile::Status::Missing) {
        s.problems.append(QStringLiteral("Не удалось прочитать файл vesko.ini: это не обычный файл, он слишком велик "
                                         "или недоступен. Программа работает с настройками по умолчанию, без "
                                         "профиля участника."));
    }
    if (!siteOverride.isEmpty())
        s.siteBase = siteOverride;
    return s;
}
