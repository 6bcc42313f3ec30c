// What follows --webEngineArgs reaches the real program's web engine, beside QTWEBENGINE_CHROMIUM_FLAGS: with
// --remote-debugging-port the engine answers on that port of 127.0.0.1.
#include "http_test_server.h"
#include "program_process.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);

// What the engine's debugging server says of itself, or nothing.
QByteArray versionOf(quint16 port)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(u"http://127.0.0.1:%1/json/version"_s.arg(port))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->isFinished() && reply->error() == QNetworkReply::NoError ? reply->readAll() : "";
    reply->abort();
    delete reply;
    return body;
}

} // namespace

class TestEngineArgumentsProgram : public QObject {
    Q_OBJECT
private slots:
    void theEngineGetsThem_data()
    {
        QTest::addColumn<QString>("variable");   // QTWEBENGINE_CHROMIUM_FLAGS; %port is the port
        QTest::addColumn<QStringList>("engine"); // after --webEngineArgs
        QTest::newRow("on the command line, the variable set too")
            << u"--disable-gpu"_s << QStringList{u"--remote-debugging-port=%port"_s};
        QTest::newRow("on the command line, a port in the variable too")
            << u"--disable-gpu --remote-debugging-port=9"_s << QStringList{u"--remote-debugging-port=%port"_s};
        QTest::newRow("in the variable alone") << u"--disable-gpu --remote-debugging-port=%port"_s << QStringList();
    }
    void theEngineGetsThem()
    {
        QFETCH(QString, variable);
        QFETCH(QStringList, engine);
        const quint16 port = closedPort();
        QVERIFY(port != 0);
        const QString number = QString::number(port);
        variable.replace(u"%port"_s, number);
        engine.replaceInStrings(u"%port"_s, number);

        QTemporaryDir home, dir;
        QProcessEnvironment env = programEnvironment(home.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, variable);
        QStringList arguments{u"--folder"_s, dir.path(), u"--site"_s, u"http://127.0.0.1:9"_s};
        if (!engine.isEmpty())
            arguments << u"--webEngineArgs"_s << engine;
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kProgram, arguments);
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(versionOf(port).contains("\"Browser\""), 30000);
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        const QString output = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(!output.contains(u"overridden"_s), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestEngineArgumentsProgram)
#include "test_engine_arguments_program.moc"
