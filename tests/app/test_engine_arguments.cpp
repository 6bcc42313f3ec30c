// The arguments the web engine gets: the program's own first (software drawing unless --gpu), then
// QTWEBENGINE_CHROMIUM_FLAGS taken apart as the engine itself would, then those after --webEngineArgs, so
// that a later one wins.
#include "app/engine_arguments.h"

#include <QTest>

#include <vector>

class TestEngineArguments : public QObject {
    Q_OBJECT
private slots:
    void theVariableIsTakenApartAsTheEngineDoes_data()
    {
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<QList<QByteArray>>("split");
        QTest::newRow("two flags") << QByteArray("--disable-gpu --log-level=0")
                                   << QList<QByteArray>{"--disable-gpu", "--log-level=0"};
        QTest::newRow("blanks around and between") << QByteArray("  --a   --b  ") << QList<QByteArray>{"--a", "--b"};
        QTest::newRow("a quoted value holds its blank")
            << QByteArray("--user-agent=\"Vesko 1\" --b") << QList<QByteArray>{"--user-agent=Vesko 1", "--b"};
        QTest::newRow("quotes around a whole flag") << QByteArray("\"--a b\"") << QList<QByteArray>{"--a b"};
        QTest::newRow("empty quotes before a blank") << QByteArray("\"\" --b") << QList<QByteArray>{"", "--b"};
        QTest::newRow("empty quotes at the end") << QByteArray("--a \"\"") << QList<QByteArray>{"--a"};
        QTest::newRow("nothing") << QByteArray() << QList<QByteArray>{};
    }
    void theVariableIsTakenApartAsTheEngineDoes()
    {
        QFETCH(QByteArray, flags);
        QFETCH(QList<QByteArray>, split);
        QCOMPARE(EngineArguments::splitFlags(flags), split);
    }

    void theOrderOfTheArguments_data()
    {
        QTest::addColumn<QList<QByteArray>>("argv");
        QTest::addColumn<QByteArray>("variable"); // unset when null
        QTest::addColumn<bool>("gpu");
        QTest::addColumn<QList<QByteArray>>("application");
        QTest::newRow("nothing for the engine")
            << QList<QByteArray>{"zarnet-vesko", "--folder", "d"} << QByteArray() << false
            << QList<QByteArray>{"zarnet-vesko",
                                 "--folder",
                                 "d",
                                 "--webEngineArgs",
                                 "--log-level=3",
                                 "--no-unsandboxed-zygote",
                                 "--js-flags=--lite-mode --no-expose-wasm",
                                 "--disable-gpu"};
        QTest::newRow("nothing for the engine, drawn through OpenGL")
            << QList<QByteArray>{"zarnet-vesko", "--gpu"} << QByteArray() << true
            << QList<QByteArray>{"zarnet-vesko",
                                 "--gpu",
                                 "--webEngineArgs",
                                 "--log-level=3",
                                 "--no-unsandboxed-zygote",
                                 "--js-flags=--lite-mode --no-expose-wasm"};
        QTest::newRow("the variable") << QList<QByteArray>{"zarnet-vesko"} << QByteArray("--disable-gpu --log-level=0")
                                      << false
                                      << QList<QByteArray>{"zarnet-vesko",
                                                           "--webEngineArgs",
                                                           "--log-level=3",
                                                           "--no-unsandboxed-zygote",
                                                           "--js-flags=--lite-mode --no-expose-wasm",
                                                           "--disable-gpu",
                                                           "--disable-gpu",
                                                           "--log-level=0"};
        QTest::newRow("the variable and the command line")
            << QList<QByteArray>{"zarnet-vesko", "--site", "http://s", "--webEngineArgs", "--remote-debugging-port=9"}
            << QByteArray("--enable-logging") << true
            << QList<QByteArray>{"zarnet-vesko",
                                 "--site",
                                 "http://s",
                                 "--webEngineArgs",
                                 "--log-level=3",
                                 "--no-unsandboxed-zygote",
                                 "--js-flags=--lite-mode --no-expose-wasm",
                                 "--enable-logging",
                                 "--remote-debugging-port=9"};
    }
    void theOrderOfTheArguments()
    {
        QFETCH(QList<QByteArray>, argv);
        QFETCH(QByteArray, variable);
        QFETCH(bool, gpu);
        QFETCH(QList<QByteArray>, application);
        if (variable.isNull())
            qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        else
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", variable);
        std::vector<char *> values;
        for (QByteArray &value : argv)
            values.push_back(value.data());
        values.push_back(nullptr);

        EngineArguments arguments(int(argv.size()), values.data(),
                                  gpu ? Startup::Drawing::Gpu : Startup::Drawing::Software);
        QList<QByteArray> made;
        for (int i = 0; i < arguments.count(); ++i)
            made << arguments.values()[i];
        QCOMPARE(made, application);
        QCOMPARE(arguments.values()[arguments.count()], nullptr);
        // Set, the variable would make the engine drop the arguments.
        QVERIFY(!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"));
    }
};

QTEST_GUILESS_MAIN(TestEngineArguments)
#include "test_engine_arguments.moc"
