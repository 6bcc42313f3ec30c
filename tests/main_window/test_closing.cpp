// Closing the program: the last chance to save the ledger, and the end of a session by a signal.
#include "app/signal_watcher.h"
#include "controls.h"
#include "files.h"
#include "main_window/main_window.h"
#include "network/ledger.h"
#include "network/ledger_file.h"
#include "profiles.h"
#include "recorders.h"
#include "web_test_main.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

namespace {

const QString kExitTitle = QStringLiteral("Выход из программы");
const QString kExitQuestion =
    QStringLiteral("Список участников не удалось сохранить в файл web.dat. Выйти из программы без сохранения?");
const QString kSaveFailed = QStringLiteral("Не удалось сохранить список участников в файл web.dat");

// A disk with no room: files may not grow past a few bytes while it lives.
struct FullDisk {
    rlimit old{};
    FullDisk()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        const rlimit tight{4, old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &old); }
};

// "Моя сеть" opened from the main window's button; `inside` runs while it is open.
void inMyNetwork(MainWindow &w, const std::function<void(QDialog &)> &inside)
{
    bool ran = false;
    QTimer::singleShot(0, &w, [&] {
        auto *web = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!web)
            return;
        ran = true;
        inside(*web);
    });
    part<QPushButton>(w, u"Command5")->click();
    QVERIFY(ran);
}

// The main window shown in a folder of its own, ended by the signals as the program's is.
struct Watched {
    QTemporaryDir dir;
    MainWindow w{settingsAt(1), dir.path()};
    SignalWatcher watcher;
    Watched()
    {
        QObject::connect(&watcher, &SignalWatcher::endRequested, &w, &MainWindow::endSession);
        w.load();
        w.show();
    }
    QByteArray ledgerFile() const { return readFile(LedgerFile::path(dir.path())); }
};

void addParticipant(QDialog &web, const QString &wmid)
{
    part<QLineEdit>(web, u"Text1")->setText(wmid);
    part<QPushButton>(web, u"Command1")->click();
}

} // namespace

class TestClosing : public QObject {
    Q_OBJECT
private slots:
    void aFailedSaveIsTriedAgainAndAskedAboutOnClosing()
    {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        MainWindow w(settingsAt(1), dir.path());
        w.load();
        w.show();
        dialogs.setNextAnswers({true}); // add him
        inMyNetwork(w, [&](QDialog &web) {
            addParticipant(web, QStringLiteral("123456789012"));
            FullDisk full;
            web.reject();
        });
        QCOMPARE(dialogs.errors(), QStringList{kSaveFailed});
        QCOMPARE(readFile(LedgerFile::path(dir.path())), QByteArray("<missing>"));

        // Still no room: the question, No by default; No keeps the program.
        dialogs.calls.clear();
        dialogs.setNextAnswers({false});
        {
            FullDisk full;
            QVERIFY(!w.close());
        }
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls.first().title, kExitTitle);
        QCOMPARE(dialogs.calls.first().text, kExitQuestion);
        QVERIFY(!dialogs.calls.first().yesByDefault);
        QVERIFY(w.isVisible());

        // Room again: the closing saves, asking nothing.
        dialogs.calls.clear();
        QVERIFY(w.close());
        QVERIFY(dialogs.calls.isEmpty());
        QCOMPARE(readFile(LedgerFile::path(dir.path())), QByteArray("\"123456789012\",1\r\n"));
    }

    void yesEndsWithoutTheLedger()
    {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        MainWindow w(settingsAt(1), dir.path());
        w.load();
        w.show();
        dialogs.setNextAnswers({true});
        inMyNetwork(w, [&](QDialog &web) {
            addParticipant(web, QStringLiteral("7"));
            FullDisk full;
            web.reject();
        });
        dialogs.setNextAnswers({true});
        FullDisk full;
        QVERIFY(w.close());
        QCOMPARE(dialogs.calls.last().title, kExitTitle);
    }

    void nothingUnsavedClosesWithoutAQuestion()
    {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        MainWindow w(settingsAt(1), dir.path());
        w.load();
        w.show();
        FullDisk full; // nothing needs the disk
        QVERIFY(w.close());
        QVERIFY(dialogs.calls.isEmpty());
    }

    // SIGTERM while "Моя сеть" is open with an addition: the window closes as by its button and saves, then
    // the main window closes, and nothing is asked of nobody.
    void aSignalClosesTheWindowsTheNormalWay()
    {
        ScriptedDialogs dialogs;
        Watched program;
        MainWindow &w = program.w;
        dialogs.setNextAnswers({true});
        bool stillOpen = false;
        inMyNetwork(w, [&](QDialog &web) {
            addParticipant(web, QStringLiteral("555"));
            dialogs.calls.clear();
            std::raise(SIGTERM);
            stillOpen = web.isVisible();
            QTRY_VERIFY(!web.isVisible());
        });
        QVERIFY(stillOpen); // the signal only asked; the window closed in the event loop
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(dialogs.calls.isEmpty());
        QCOMPARE(program.ledgerFile(), QByteArray("\"555\",1\r\n"));
    }

    // The same with a question open on top: the question is answered No, the window
    // closes, the main window too, and no box is left waiting.
    void aSignalDuringAQuestion()
    {
        Watched program;
        MainWindow &w = program.w;
        inMyNetwork(w, [&](QDialog &web) {
            QTimer::singleShot(0, &w, [] { std::raise(SIGHUP); });
            addParticipant(web, QStringLiteral("42")); // the real question box, answered by the signal
            QTRY_VERIFY(!web.isVisible());
        });
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(program.ledgerFile(), QByteArray()); // not added, the empty ledger saved
    }
};

VESKO_WEB_TEST_MAIN(TestClosing)
#include "test_closing.moc"
