#include "app/command_line.h"

#include "shared/settings.h"
#include "shared/version.h"

#include <QCommandLineParser>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace CommandLine {

namespace {

const QString kProgram = u"zarnet-vesko"_s;
const QString kEngineArguments = u"--webEngineArgs"_s;

Request failure(const QString &what)
{
    return {Request::Action::Fail, kProgram + u": "_s + what + u" (список параметров: zarnet-vesko --help)"_s, {}, {}};
}

// The option an argument names, as typed before any "=value": "--folder=x" gives "--folder".
QString optionName(const QString &argument)
{
    return argument.section(u'=', 0, 0);
}

// An unknown option as the participant typed it: "-folder" rather than the "f" the parser saw first in it.
QString asTyped(const QStringList &arguments, const QString &name)
{
    if (name.size() > 1)
        return u"--"_s + name;
    for (const QString &argument : arguments.mid(1)) {
        if (argument == u"--"_s)
            break;
        if (argument.startsWith(u'-') && !argument.startsWith(u"--"_s) && argument.indexOf(name) > 0)
            return optionName(argument);
    }
    return u"-"_s + name;
}

// Why a command line that names no unknown option was refused: a value missing or one given where none
// belongs. QCommandLineParser says it only in English.
Request refusal(const QStringList &arguments, const QStringList &withValue)
{
    for (const QString &argument : arguments) {
        if (argument == u"--"_s)
            break;
        if (argument.startsWith(u"--"_s) && argument.contains(u'=') && !withValue.contains(optionName(argument)))
            return failure(u"у параметра %1 не бывает значения"_s.arg(optionName(argument)));
    }
    const QString last = arguments.isEmpty() ? QString() : arguments.last();
    if (withValue.contains(last))
        return failure(u"после %1 нужно указать значение"_s.arg(last));
    return failure(u"командная строка не разобрана"_s);
}

QString siteRefused()
{
    return u"zarnet-vesko: неверный адрес в параметре --site: нужен адрес вида https://сайт (http или https, имя "
           u"сайта, порт и путь по желанию; без имени пользователя, запроса и фрагмента)."_s;
}

} // namespace

Request parse(const QStringList &arguments)
{
    QStringList own = arguments;
    if (const qsizetype engine = own.indexOf(kEngineArguments); engine > 0)
        own = own.mid(0, engine);

    QCommandLineParser parser;
    const QCommandLineOption folder(u"folder"_s, {}, u"DIR"_s);
    const QCommandLineOption site(u"site"_s, {}, u"URL"_s);
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    const QCommandLineOption version(QStringList{u"v"_s, u"version"_s});
    parser.addOptions({folder, site, help, version});
    const QStringList withValue = {u"--folder"_s, u"--site"_s};

    if (!parser.parse(own)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return failure(u"неизвестный параметр %1"_s.arg(asTyped(own, unknown.first())));
        return refusal(own.mid(1), withValue);
    }
    if (parser.isSet(help))
        return {Request::Action::Print, helpText(), {}, {}};
    if (parser.isSet(version))
        return {Request::Action::Print, versionText(), {}, {}};
    if (!parser.positionalArguments().isEmpty())
        return failure(u"лишний аргумент «%1»"_s.arg(parser.positionalArguments().first()));
    // An empty value would quietly mean "not given"; it is as good as a missing one.
    for (const QCommandLineOption *option : {&folder, &site}) {
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return failure(u"после --%1 нужно указать значение"_s.arg(option->names().first()));
    }
    QString siteAddress;
    if (parser.isSet(site)) {
        siteAddress = Settings::siteAddress(parser.value(site));
        if (siteAddress.isNull())
            return {Request::Action::Fail, siteRefused(), {}, {}};
    }
    return {Request::Action::Run, {}, parser.value(folder), siteAddress};
}

QStringList fromArgv(int argc, char **argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

int answer(const Request &request)
{
    const bool failed = request.action == Request::Action::Fail;
    QByteArray text = request.text.toLocal8Bit();
    if (!text.endsWith('\n'))
        text.append('\n');
    std::FILE *stream = failed ? stderr : stdout;
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stream);
    std::fflush(stream);
    return failed ? 2 : 0;
}

QString helpText()
{
    return u"Использование: zarnet-vesko [--folder ПАПКА] [--site АДРЕС]\n"
           u"\n"
           u"Zarnet Vesko — программа участника проекта Zarnet: страницы уровней, новости сайта проекта,\n"
           u"учёт своей сети (web.dat) и запросы на создание и переименование странички.\n"
           u"\n"
           u"Параметры:\n"
           u"  --folder ПАПКА  хранить файлы программы (vesko.ini, web.dat, Level0.htm–Level4.htm)\n"
           u"                  в этой папке; если её нет, она создаётся\n"
           u"  --site АДРЕС    сайт проекта вместо [site] base из vesko.ini, например https://zarnet.example\n"
           u"  -h, --help      показать эту справку и выйти\n"
           u"  -v, --version   показать версию и выйти\n"
           u"\n"
           u"Без --folder программа хранит файлы рядом с собой, если там есть vesko.ini или web.dat и туда\n"
           u"можно писать (переносная копия), иначе в ~/.local/share/Zarnet/zarnet-vesko.\n"
           u"Подробнее: man zarnet-vesko\n"_s;
}

QString versionText()
{
    return kProgram + u' ' + Version::text() + u'\n';
}

} // namespace CommandLine
