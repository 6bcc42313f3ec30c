// The real program's terminal as a participant sees it: a normal start on a real X server prints nothing.
#include "files.h"
#include "http_test_server.h"
#include "program_process.h"
#include "xvfb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);

} // namespace

class TestQuietStart : public QObject {
    Q_OBJECT
private slots:
    // Under a real X server, as on a participant's desktop: the start, the page and the news fetch print
    // nothing, drawn in software (without OpenGL, which the display's platform and the engine would
    // mention) or through OpenGL. The logging rules of the environment still win over the program's own.
    void aNormalStartPrintsNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("loggingRules");
        QTest::addColumn<QString>("printed"); // a part of the output, or empty for none at all
        QTest::newRow("as started") << QStringList() << QString() << QString();
        QTest::newRow("--gpu") << QStringList{u"--gpu"_s} << QString() << QString();
        QTest::newRow("QT_LOGGING_RULES asks for the engine's lines")
            << QStringList() << u"qt.webenginecontext.info=true"_s << u"Init Parameters:"_s;
    }
    void aNormalStartPrintsNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, loggingRules);
        QFETCH(QString, printed);
        if (!Xvfb::available())
            QSKIP("no Xvfb (Debian xvfb)");
        const Xvfb x;
        QVERIFY(!x.display().isEmpty());

        HttpTestServer site;
        site.setReply("/news.txt", {QByteArray("okНовость проекта;http://127.0.0.1/")});
        QTemporaryDir home;
        QProcessEnvironment env = programEnvironment(home.path());
        // Not the first start, which would ask for the profile before the news.
        QVERIFY(QDir().mkpath(dataFolderUnder(home.path())) && writeIni(dataFolderUnder(home.path()), {}));
        x.showOn(env);
        env.remove(u"QTWEBENGINE_CHROMIUM_FLAGS"_s); // the engine as a participant's desktop starts it
        if (!loggingRules.isEmpty())
            env.insert(u"QT_LOGGING_RULES"_s, loggingRules);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kProgram, QStringList{u"--site"_s, site.base()} + arguments);
        QVERIFY(p.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return site.requests("/news.txt") == 1 || p.state() == QProcess::NotRunning; },
                                10000));
        QCOMPARE(p.state(), QProcess::Running);
        QVERIFY(QFile::exists(QDir(dataFolderUnder(home.path())).filePath(u"Level0.htm"_s)));
        p.terminate();
        QVERIFY(p.waitForFinished(10000));

        const QString output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
        if (printed.isEmpty())
            QCOMPARE(output, QString());
        else
            QVERIFY2(output.contains(printed), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestQuietStart)
#include "test_quiet_start.moc"
