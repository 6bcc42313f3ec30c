#include "shared/settings.h"

#include "platform/regular_file.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kMend =
    QStringLiteral(" Исправить её можно в окне «Профиль участника» (правый щелчок по окну программы).");

QString refused(QStringView key, QStringView section, const QString &need)
{
    return QStringLiteral("Неверная настройка %1 в разделе [%2] файла vesko.ini: ").arg(key, section) + need + kMend;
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

    // One bounded read that never blocks on a FIFO or reads a device without end; the bytes it returned are
    // all that is parsed.
    const RegularFile::Contents file = RegularFile::read(VeskoIni::path(programFolder), VeskoIni::FileLimit);
    if (file.status == RegularFile::Status::Read) {
        s.file = VeskoIni::parse(file.bytes);
        s.createPrefix = s.file.value(QStringLiteral("site/create_prefix"), s.createPrefix);
        s.renamePrefix = s.file.value(QStringLiteral("site/rename_prefix"), s.renamePrefix);

        if (const auto base = s.file.constFind(QStringLiteral("site/base")); base != s.file.cend()) {
            const QString address = siteAddress(*base);
            if (address.isNull())
                s.problems.append(refused(u"base", u"site",
                                          QStringLiteral("нужен адрес вида https://сайт без имени пользователя, "
                                                         "запроса и фрагмента. Используется адрес ") +
                                              defaultSiteBase() + u'.'));
            else
                s.siteBase = address;
        }

        const auto value = [&s](QStringView key) { return s.file.value(QStringLiteral("profile/") + key.toString()); };
        // A refused value of [profile] is told once, with what the program does without it.
        const auto fits = [&s](QStringView key, bool fit, const QString &instead) {
            if (!fit)
                s.problems.append(refused(key, u"profile", instead));
            return fit;
        };
        const int level = Profile::levelOf(value(u"level"));
        fits(u"level", level >= 0 || !s.file.contains(QStringLiteral("profile/level")),
             QStringLiteral("нужен уровень от 0 до 4. Программа работает без профиля участника."));
        const QString email = value(u"curator_email");
        const bool emailFits = fits(u"curator_email", Profile::isCuratorEMail(email),
                                    QStringLiteral("нужен один адрес e-mail: один знак «@», без пробелов, запятых и "
                                                   "точек с запятой. Адрес куратора не показывается."));
        const QString credential = value(u"credential");
        const bool credentialFits = fits(u"credential", Profile::isCredential(credential),
                                         QStringLiteral("идентификатор состоит только из цифр и заглавных латинских "
                                                        "букв A–F. Запросы сайту отправляются без него."));
        if (level >= 0) {
            s.profile.available = true;
            s.profile.Current_Level = level;
            s.profile.Curator_EMail = emailFits ? email : QString();
            s.profile.Credential = credentialFits ? credential : QString();
        }
    } else if (file.status == RegularFile::Status::Missing) {
        s.offerProfile = true;
    } else {
        s.problems.append(QStringLiteral("Не удалось прочитать файл vesko.ini: это не обычный файл, он слишком велик "
                                         "или недоступен. Программа работает с настройками по умолчанию, без "
                                         "профиля участника."));
    }
    if (!siteOverride.isEmpty())
        s.siteBase = siteOverride;
    return s;
}
