// The real program on a real X display (Xvfb), driven as a participant drives it (xdotool), then ended by
// SIGTERM, as a logout or a shutdown ends it.
#include "files.h"
#include "xvfb.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);

// Runs a short command to its end; its output, or a null array when it failed or took too long.
QByteArray run(const QString &program, const QStringList &args, const QString &display, int ms = 15000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return p.exitCode() == 0 ? p.readAllStandardOutput() + ' ' : QByteArray();
}

// The first visible window of that title, waiting for it.
QString window(const QString &title, const QString &display)
{
    const QByteArray ids = run(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), title},
                               display);
    return QString::fromLatin1(ids.trimmed().split('\n').value(0));
}

bool click(const QString &window, int x, int y, const QString &display)
{
    return !run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                 QString::number(y), QStringLiteral("click"), QStringLiteral("1")},
                display)
                .isNull();
}

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT
private slots:
    void sigtermWhileMyNetworkIsOpenKeepsTheAddition()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs Xvfb and xdotool (make test installs them)");
        const Xvfb xvfb;
        const QString display = xvfb.display();
        QVERIFY(!display.isEmpty());

        QTemporaryDir dir;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        xvfb.showOn(env);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
        program.setProcessEnvironment(env);
        program.start(kProgram, {QStringLiteral("--folder"), dir.path(), QStringLiteral("--site"),
                                 QStringLiteral("http://127.0.0.1:9")});
        QVERIFY(program.waitForStarted());

        // "Моя сеть", then the WMID box, then "Добавить", as laid out in the windows.
        const QString main = window(QStringLiteral("Zarnet Vesko"), display);
        QVERIFY(!main.isEmpty());
        QVERIFY(click(main, 224, 348, display));
        const QString web = window(QStringLiteral("Моя сеть"), display);
        QVERIFY(!web.isEmpty());
        QVERIFY(click(web, 136, 249, display));
        QVERIFY(!run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("123456789012")}, display)
                     .isNull());
        QVERIFY(click(web, 244, 248, display));
        QVERIFY(!window(QStringLiteral("Добавление нового участника"), display).isEmpty());
        QVERIFY(!run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}, display).isNull());
        // The question has gone: the addition is made before anything else is handled.
        QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QStringLiteral("Добавление нового участника")},
                                     display)
                                     .isNull(),
                                 15000);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("web.dat"))), QByteArray("<missing>"));

        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().right(3000).constData());
        QCOMPARE(readFile(dir.filePath(QStringLiteral("web.dat"))), QByteArray("\"123456789012\",1\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestSessionEnd)
#include "test_session_end.moc"
