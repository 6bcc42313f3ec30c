// The real program's command line as a participant sees it: what --help, --version and a wrong command
// line print and give back, display or not.
#include "files.h"
#include "immutable.h"
#include "program_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);
const QString kHelp =
    u"Использование: zarnet-vesko [--folder ПАПКА] [--site АДРЕС] [--profile] [--gpu]\n"
    u"\n"
    u"Zarnet Vesko — программа участника проекта Zarnet: страницы уровней, новости сайта проекта,\n"
    u"учёт своей сети (web.dat) и запросы на создание и переименование странички.\n"
    u"\n"
    u"Параметры:\n"
    u"  --folder ПАПКА  хранить файлы программы (vesko.ini, web.dat, Level0.htm–Level4.htm)\n"
    u"                  в этой папке; если её нет, она создаётся\n"
    u"  --site АДРЕС    сайт проекта вместо [site] base из vesko.ini, например https://zarnet.example\n"
    u"  --profile       открыть окно «Профиль участника» (адрес сайта, уровень, e-mail куратора,\n"
    u"                  идентификатор); если программа уже запущена из этой папки — в ней\n"
    u"  --gpu           рисовать окна и страницы через OpenGL (видеокарту), а не программно\n"
    u"  -h, --help      показать эту справку и выйти\n"
    u"  -v, --version   показать версию и выйти\n"
    u"  --webEngineArgs ПАРАМЕТРЫ\n"
    u"                  всё, что дальше, передать веб-движку Chromium, например\n"
    u"                  --webEngineArgs --remote-debugging-port=9222\n"
    u"\n"
    u"Без --folder программа хранит файлы рядом с собой, если там есть vesko.ini или web.dat и туда\n"
    u"можно писать (переносная копия), иначе в ~/.local/share/Zarnet/zarnet-vesko.\n"
    u"Подробнее: man zarnet-vesko\n"_s;

QString wrong(const QString &what)
{
    return u"zarnet-vesko: "_s + what + u" (список параметров: zarnet-vesko --help)\n"_s;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void answersBeforeAnyWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // all of standard output
        QTest::addColumn<QString>("err"); // all of standard error

        const QString version = u"zarnet-vesko "_s + QStringLiteral(VESKO_VERSION) + u'\n';
        struct Case {
            const char *name;
            QStringList arguments;
            int exitCode;
            QString out;
            QString err;
        };
        const QList<Case> cases = {
            {"--help", {u"--help"_s}, 0, kHelp, {}},
            {"-h", {u"-h"_s}, 0, kHelp, {}},
            {"--help beside other options", {u"--site"_s, u"http://127.0.0.1:9"_s, u"--help"_s}, 0, kHelp, {}},
            {"--version", {u"--version"_s}, 0, version, {}},
            {"-v", {u"-v"_s}, 0, version, {}},
            {"an unknown option", {u"--bogus"_s}, 2, {}, wrong(u"неизвестный параметр --bogus"_s)},
            {"an unknown option with a value", {u"--colour=red"_s}, 2, {}, wrong(u"неизвестный параметр --colour"_s)},
            {"an unknown short option", {u"-x"_s}, 2, {}, wrong(u"неизвестный параметр -x"_s)},
            {"a long option with one dash", {u"-folder"_s, u"/tmp"_s}, 2, {}, wrong(u"неизвестный параметр -folder"_s)},
            {"a stray argument", {u"Level0.htm"_s}, 2, {}, wrong(u"лишний аргумент «Level0.htm»"_s)},
            {"a stray argument after --", {u"--"_s, u"--help"_s}, 2, {}, wrong(u"лишний аргумент «--help»"_s)},
            {"--folder without its value", {u"--folder"_s}, 2, {}, wrong(u"после --folder нужно указать значение"_s)},
            {"--site without its value",
             {u"--folder"_s, u"/tmp"_s, u"--site"_s},
             2,
             {},
             wrong(u"после --site нужно указать значение"_s)},
            {"--site with an empty value", {u"--site="_s}, 2, {}, wrong(u"после --site нужно указать значение"_s)},
            {"--version with a value", {u"--version=2"_s}, 2, {}, wrong(u"у параметра --version не бывает значения"_s)},
            {"--profile with a value", {u"--profile=1"_s}, 2, {}, wrong(u"у параметра --profile не бывает значения"_s)},
            {"--gpu with a value", {u"--gpu=yes"_s}, 2, {}, wrong(u"у параметра --gpu не бывает значения"_s)},
            {"a refused --site",
             {u"--site"_s, u"https://zarnet.example@other.host"_s},
             2,
             {},
             u"zarnet-vesko: неверный адрес в параметре --site: нужен адрес вида https://сайт (http или https, имя "
             u"сайта, порт и путь по желанию; без имени пользователя, запроса и фрагмента).\n"_s},
        };
        for (const Case &c : cases) {
            for (bool display : {false, true})
                QTest::addRow("%s, %s", c.name, display ? "display" : "no display")
                    << c.arguments << display << c.exitCode << c.out << c.err;
        }
    }
    void answersBeforeAnyWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QTemporaryDir home;
        QProcessEnvironment env = programEnvironment(home.path());
        if (display)
            env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kProgram, arguments);
        QVERIFY(p.waitForFinished(10000)); // no window was started: it ends by itself
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        const QString printed = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(printed, out);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), err);
        // Nothing of the program's own was made: no per-user folder, no page.
        QVERIFY(!QFileInfo::exists(dataFolderUnder(home.path())));
    }

    // A --folder that cannot be the program's folder is said in one line, before any window and whether
    // there is a display or not, and nothing is made.
    void aFolderThatCannotBeTheProgramsIsRefused_data()
    {
        QTest::addColumn<QString>("folder"); // %file is a regular file, %locked a folder nobody may write
        QTest::addColumn<bool>("display");
        QTest::addColumn<QString>("err");
        struct Case {
            const char *name;
            QString folder;
            QString err;
        };
        const QList<Case> cases = {
            {"cannot be made under /proc", u"/proc/x"_s,
             u"zarnet-vesko: не удаётся создать папку «/proc/x» (параметр --folder)\n"_s},
            {"cannot be made under a file", u"%file/sub"_s,
             u"zarnet-vesko: не удаётся создать папку «%file/sub» (параметр --folder)\n"_s},
            {"a file", u"%file"_s, u"zarnet-vesko: «%file» — не папка (параметр --folder)\n"_s},
            {"/proc, which takes no files", u"/proc"_s,
             u"zarnet-vesko: в папку «/proc» нельзя записывать (параметр --folder)\n"_s},
            {"a folder that cannot be written", u"%locked"_s,
             u"zarnet-vesko: в папку «%locked» нельзя записывать (параметр --folder)\n"_s},
        };
        for (const Case &c : cases) {
            for (bool display : {false, true})
                QTest::addRow("%s, %s", c.name, display ? "display" : "no display") << c.folder << display << c.err;
        }
    }
    void aFolderThatCannotBeTheProgramsIsRefused()
    {
        QFETCH(QString, folder);
        QFETCH(bool, display);
        QFETCH(QString, err);

        QTemporaryDir home, dir;
        const QString file = dir.filePath(u"notes.txt"_s);
        const QString locked = dir.filePath(u"locked"_s);
        QVERIFY(writeFile(file, "mine"));
        QVERIFY(QDir().mkdir(locked));
        std::optional<Immutable> immutable;
        auto writable =
            qScopeGuard([&] { QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        if (folder == u"%locked"_s) {
            if (geteuid() == 0) { // permissions do not stop root
                immutable.emplace(locked);
                if (!immutable->isOn())
                    QSKIP("this file system has no immutable attribute");
            } else {
                QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
            }
        }
        for (QString *text : {&folder, &err}) {
            text->replace(u"%file"_s, file);
            text->replace(u"%locked"_s, locked);
        }

        QProcessEnvironment env = programEnvironment(home.path());
        if (display)
            env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kProgram, {u"--folder"_s, folder});
        QVERIFY(p.waitForFinished(20000)); // no window was started: it ends by itself
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), err);
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        QVERIFY(!QFileInfo::exists(dataFolderUnder(home.path())));
        QCOMPARE(readFile(file), QByteArray("mine"));
        QCOMPARE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void helpNamesEveryOption()
    {
        QProcess p;
        p.start(kProgram, {u"--help"_s});
        QVERIFY(p.waitForFinished(10000));
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &line :
             {u"  --folder ПАПКА  "_s, u"  --site АДРЕС    "_s, u"  --profile       "_s,
              u"  --gpu           рисовать окна и страницы через OpenGL (видеокарту), а не программно\n"_s,
              u"  -h, --help      "_s, u"  -v, --version   "_s,
              u"  --webEngineArgs ПАРАМЕТРЫ\n                  всё, что дальше, передать веб-движку Chromium"_s,
              u"~/.local/share/Zarnet/zarnet-vesko"_s})
            QVERIFY2(help.contains(line), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
