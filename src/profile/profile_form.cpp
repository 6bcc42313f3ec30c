#include "profile/profile_form.h"

#include "shared/settings.h"
#include "shared/vesko_ini.h"

#include <QDir>

namespace ProfileForm {

namespace {

const QString kBase = QStringLiteral("site/base");
const QString kLevel = QStringLiteral("profile/level");
const QString kEMail = QStringLiteral("profile/curator_email");
const QString kCredential = QStringLiteral("profile/credential");

// What the file gets: the address as the program uses it, without blanks around or a closing "/".
QList<VeskoIni::Edit> editsOf(const ProfileFields &fields)
{
    return {{QStringLiteral("site"), QStringLiteral("base"), Settings::siteAddress(fields.site)},
            {QStringLiteral("profile"), QStringLiteral("level"), QString::number(fields.level)},
            {QStringLiteral("profile"), QStringLiteral("curator_email"), fields.curatorEMail},
            {QStringLiteral("profile"), QStringLiteral("credential"), fields.credential}};
}

} // namespace

ProfileFields fromSettings(const Settings &settings)
{
    ProfileFields f;
    const VeskoIni::Values &file = settings.file;
    const auto base = file.constFind(kBase);
    f.site = base != file.cend() && Settings::siteAddress(*base).isNull() ? *base : settings.siteBase;
    if (const auto level = file.constFind(kLevel); level != file.cend()) {
        f.level = Profile::levelOf(*level);
        if (f.level < 0)
            f.refusedLevel = *level;
    } else {
        f.level = settings.profile.Current_Level;
    }
    f.curatorEMail = file.value(kEMail, settings.profile.Curator_EMail);
    f.credential = file.value(kCredential, settings.profile.Credential);
    return f;
}

std::optional<Refusal> check(const ProfileFields &fields)
{
    if (fields.site.trimmed().isEmpty())
        return Refusal{Field::Site, QStringLiteral("Укажите адрес сайта проекта: адрес вида https://сайт.")};
    if (Settings::siteAddress(fields.site).isNull())
        return Refusal{Field::Site, QStringLiteral("Адрес сайта проекта указан неверно: нужен адрес вида https://сайт "
                                                   "(http или https, имя сайта, порт и путь по желанию; без имени "
                                                   "пользователя, запроса и фрагмента).")};
    if (fields.level < 0 || fields.level > 4)
        return Refusal{Field::Level, QStringLiteral("Выберите свой уровень в списке «Ваш уровень».")};
    if (!Profile::isCuratorEMail(fields.curatorEMail))
        return Refusal{Field::CuratorEMail,
                       QStringLiteral("E-mail куратора указан неверно: нужен один адрес вида curator@example.org — "
                                      "один знак «@», без пробелов, запятых и точек с запятой.")};
    if (fields.credential.isEmpty())
        return Refusal{Field::Credential, QStringLiteral("Укажите идентификатор, под которым сайт проекта знает Вас")};
    if (!Profile::isCredential(fields.credential))
        return Refusal{Field::Credential,
                       QStringLiteral("Идентификатор на сайте указан неверно: в нём могут быть только "
                                      "цифры 0–9 и заглавные латинские буквы A–F.")};
    return std::nullopt;
}

QString save(const QString &programFolder, const ProfileFields &fields)
{
    const QString file = QDir::toNativeSeparators(VeskoIni::path(programFolder));
    switch (VeskoIni::write(programFolder, editsOf(fields))) {
    case VeskoIni::Written::Yes: return {};
    case VeskoIni::Written::NotRegular:
        return QStringLiteral("Профиль не сохранён: на месте файла %1 не обычный файл (папка, канал, устройство или "
                              "ссылка не на файл в папке программы).")
            .arg(file);
    case VeskoIni::Written::Unreadable:
        return QStringLiteral("Профиль не сохранён: файл %1 не удалось прочитать целиком, а его остальные строки "
                              "нужно сохранить.")
            .arg(file);
    case VeskoIni::Written::Failed: break;
    }
    return QStringLiteral("Профиль не сохранён: не удалось записать файл %1.").arg(file);
}

void apply(const ProfileFields &fields, Settings &settings)
{
    for (const VeskoIni::Edit &edit : editsOf(fields))
        settings.file.insert(edit.section + u'/' + edit.key, edit.value);
    settings.siteBase = Settings::siteAddress(fields.site);
    settings.profile.available = true;
    settings.profile.Current_Level = fields.level;
    settings.profile.Curator_EMail = fields.curatorEMail;
    settings.profile.Credential = fields.credential;
    settings.offerProfile = false;
}

} // namespace ProfileForm
