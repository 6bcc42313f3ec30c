#include "app/command_line.h"

#include "platform/program_folder.h"
#include "shared/settings.h"
#include "shared/version.h"

#include <QCommandLineParser>

#include <cstdio>

namespace CommandLine {

namespace {

const QString kProgram = QStringLiteral("zarnet-vesko");
const QString kEngineArguments = QStringLiteral("--webEngineArgs");

// A line of the program's own on the terminal.
QString said(const QString &what)
{
    return kProgram + QStringLiteral(": ") + what;
}

Request refused(const QString &text)
{
    return {Request::Action::Fail, text, {}, {}};
}

Request failure(const QString &what)
{
    return refused(said(what + QStringLiteral(" (список параметров: zarnet-vesko --help)")));
}

Request valueMissing(const QString &option)
{
    return failure(QStringLiteral("после %1 нужно указать значение").arg(option));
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
        return QStringLiteral("--") + name;
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QStringLiteral("--"))
            break;
        if (argument.startsWith(u'-') && !argument.startsWith(QStringLiteral("--")) && argument.indexOf(name) > 0)
            return optionName(argument);
    }
    return QStringLiteral("-") + name;
}

// Why a command line that names no unknown option was refused: a value missing or one given where none
// belongs. QCommandLineParser says it only in English.
Request refusal(const QStringList &arguments, const QStringList &withValue)
{
    for (const QString &argument : arguments) {
        if (argument == QStringLiteral("--"))
            break;
        if (argument.startsWith(QStringLiteral("--")) && argument.contains(u'=') &&
            !withValue.contains(optionName(argument)))
            return failure(QStringLiteral("у параметра %1 не бывает значения").arg(optionName(argument)));
    }
    const QString last = arguments.isEmpty() ? QString() : arguments.last();
    if (withValue.contains(last))
        return valueMissing(last);
    return failure(QStringLiteral("командная строка не разобрана"));
}

QString siteRefused()
{
    return said(QStringLiteral("неверный адрес в параметре --site: нужен адрес вида https://сайт (http или https, "
                               "имя сайта, порт и путь по желанию; без имени пользователя, запроса и фрагмента)."));
}

QString folderRefused(const QString &typed, ProgramFolder::Requested::Problem problem)
{
    using Problem = ProgramFolder::Requested::Problem;
    QString what;
    switch (problem) {
    case Problem::CannotMake: what = QStringLiteral("не удаётся создать папку «%1»"); break;
    case Problem::NotAFolder: what = QStringLiteral("«%1» — не папка"); break;
    case Problem::NotWritable: what = QStringLiteral("в папку «%1» нельзя записывать"); break;
    case Problem::None: return {};
    }
    return said(what.arg(typed) + QStringLiteral(" (параметр --folder)"));
}

} // namespace

Request parse(const QStringList &arguments)
{
    QStringList own = arguments;
    if (const qsizetype engine = own.indexOf(kEngineArguments); engine > 0)
        own = own.mid(0, engine);

    QCommandLineParser parser;
    const QCommandLineOption folder(QStringLiteral("folder"), {}, QStringLiteral("DIR"));
    const QCommandLineOption site(QStringLiteral("site"), {}, QStringLiteral("URL"));
    const QCommandLineOption profile(QStringLiteral("profile"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption gpu(QStringLiteral("gpu"));
    parser.addOptions({folder, site, profile, gpu, help, version});
    const QStringList withValue = {QStringLiteral("--folder"), QStringLiteral("--site")};

    if (!parser.parse(own)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return failure(QStringLiteral("неизвестный параметр %1").arg(asTyped(own, unknown.first())));
        return refusal(own.mid(1), withValue);
    }
    if (parser.isSet(help))
        return {Request::Action::Print, helpText(), {}, {}};
    if (parser.isSet(version))
        return {Request::Action::Print, versionText(), {}, {}};
    if (!parser.positionalArguments().isEmpty())
        return failure(QStringLiteral("лишний аргумент «%1»").arg(parser.positionalArguments().first()));
    // An empty value would quietly mean "not given"; it is as good as a missing one.
    for (const QCommandLineOption *option : {&folder, &site}) {
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return valueMissing(QStringLiteral("--") + option->names().first());
    }
    QString siteAddress;
    if (parser.isSet(site)) {
        siteAddress = Settings::siteAddress(parser.value(site));
        if (siteAddress.isNull())
            return refused(siteRefused());
    }
    // The folder is made here, so that one that cannot be the program's is said before any window.
    QString folderPath;
    if (parser.isSet(folder)) {
        const ProgramFolder::Requested requested = ProgramFolder::prepare(parser.value(folder));
        if (requested.problem != ProgramFolder::Requested::Problem::None)
            return refused(folderRefused(parser.value(folder), requested.problem));
        folderPath = requested.path;
    }
    return {Request::Action::Run, {}, folderPath, siteAddress, parser.isSet(profile), parser.isSet(gpu)};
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
    return QStringLiteral(
        "Использование: zarnet-vesko [--folder ПАПКА] [--site АДРЕС] [--profile] [--gpu]\n"
        "\n"
        "Zarnet Vesko — программа участника проекта Zarnet: страницы уровней, новости сайта проекта,\n"
        "учёт своей сети (web.dat) и запросы на создание и переименование странички.\n"
        "\n"
        "Параметры:\n"
        "  --folder ПАПКА  хранить файлы программы (vesko.ini, web.dat, Level0.htm–Level4.htm)\n"
        "                  в этой папке; если её нет, она создаётся\n"
        "  --site АДРЕС    сайт проекта вместо [site] base из vesko.ini, например https://zarnet.example\n"
        "  --profile       открыть окно «Профиль участника» (адрес сайта, уровень, e-mail куратора,\n"
        "                  идентификатор); если программа уже запущена из этой папки — в ней\n"
        "  --gpu           рисовать окна и страницы через OpenGL (видеокарту), а не программно\n"
        "  -h, --help      показать эту справку и выйти\n"
        "  -v, --version   показать версию и выйти\n"
        "  --webEngineArgs ПАРАМЕТРЫ\n"
        "                  всё, что дальше, передать веб-движку Chromium, например\n"
        "                  --webEngineArgs --remote-debugging-port=9222\n"
        "\n"
        "Без --folder программа хранит файлы рядом с собой, если там есть vesko.ini или web.dat и туда\n"
        "можно писать (переносная копия), иначе в ~/.local/share/Zarnet/zarnet-vesko.\n"
        "Подробнее: man zarnet-vesko\n");
}

QString versionText()
{
    return kProgram + u' ' + Version::text() + u'\n';
}

} // namespace CommandLine
