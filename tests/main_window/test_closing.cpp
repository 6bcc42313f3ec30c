// Closing the program: the last chance to save the ledger, and the end of a session by a signal.
#include "app/signal_watcher.h"
#include "controls.h"
#include "files.h"
#include "immutable.h"
#include "main_window/main_window.h"
#include "network/ledger.h"
#include "network/ledger_file.h"
#include "profiles.h"
#include "recorders.h"
#include "watchdog.h"
#include "web_test_main.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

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

// "Моя сеть" opened from the main window's button; `inside` runs while it is open, and a window it left open
// (a check inside failed) is closed, so that the click returns. False when it did not open.
[[nodiscard]] bool inMyNetwork(MainWindow &w, const std::function<void(QDialog &)> &inside)
{
    bool ran = false;
    QTimer::singleShot(0, &w, [&] {
        auto *web = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!web)
            return;
        ran = true;
        inside(*web);
        if (web->isVisible())
            web->reject();
    });
    part<QPushButton>(w, u"Command5")->click();
    return ran;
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

// Where the rescue copies go: $XDG_STATE_HOME, which every test sets to a folder of its own.
QString rescueFolder()
{
    return qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Zarnet/zarnet-vesko/rescue");
}

// The rescue copies there, by name, with their bytes: "name|bytes"; a copy's name is web.dat- and the time.
QStringList rescueCopies()
{
    QStringList out;
    const QDir dir(rescueFolder());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name == u"told")
            continue;
        const bool timed = QRegularExpression(QStringLiteral("^web\\.dat-\\d{8}-\\d{6}$")).match(name).hasMatch();
        out.append((timed ? QStringLiteral("web.dat-<time>") : name) + u'|' +
                   QString::fromLatin1(readFile(dir.filePath(name))));
    }
    return out;
}

const char *const kWarning = "zarnet-vesko: список участников не удалось сохранить в файл web.dat";

// What keeps web.dat from being written while it lives: a folder nothing can be changed in, or a full disk.
struct Blocked {
    explicit Blocked(const QString &folder, bool fullDisk)
    {
        if (fullDisk)
            full = std::make_unique<FullDisk>();
        else
            locked = std::make_unique<Immutable>(folder);
    }
    bool isOn() const { return full || locked->isOn(); }
    std::unique_ptr<FullDisk> full;
    std::unique_ptr<Immutable> locked;
};

} // namespace

class TestClosing : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_state;

private slots:
    void init()
    {
        m_state = std::make_unique<QTemporaryDir>();
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
    }

    void aFailedSaveIsTriedAgainAndAskedAboutOnClosing()
    {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        MainWindow w(settingsAt(1), dir.path());
        w.load();
        w.show();
        dialogs.setNextAnswers({true}); // add him
        QVERIFY(inMyNetwork(w, [&](QDialog &web) {
            typeAndAdd(web, QStringLiteral("123456789012"));
            FullDisk full;
            web.reject();
        }));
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

    // The same boxes, real, as the participant sees them: Enter adds, closes the error and answers No.
    void theBoxesAsTheParticipantSeesThem()
    {
        QTemporaryDir dir;
        MainWindow w(settingsAt(1), dir.path());
        w.load();
        w.show();
        const RealMessageBoxes real;
        const Watchdog limit(std::chrono::seconds(10), "the real boxes");
        MessageBoxWatcher boxes({Qt::Key_Return, Qt::Key_Return, Qt::Key_Return});
        QVERIFY(inMyNetwork(w, [&](QDialog &web) {
            typeAndAdd(web, QStringLiteral("7"));
            FullDisk full;
            web.reject();
        }));
        {
            FullDisk full;
            QVERIFY(!w.close());
        }
        QVERIFY(w.isVisible());
        QCOMPARE(boxes.seen,
                 (QStringList{
                     u"Добавление нового участника|Вы действительно хотите добавить участника\r\nс WM "
                     u"идентификатором 7 на 1 уровень|question|[Да] Нет"_s,
                     u"Ошибка!!!|Не удалось сохранить список участников в файл web.dat|error|OK"_s,
                     u"Выход из программы|Список участников не удалось сохранить в файл web.dat. Выйти из программы "
                     u"без сохранения?|question|Да [Нет]"_s,
                 }));
        QVERIFY(w.close()); // room again: saved, and nothing asked
        QCOMPARE(boxes.seen.size(), 3);
        QCOMPARE(readFile(LedgerFile::path(dir.path())), QByteArray("\"7\",1\r\n"));
    }

    // Leaving with a ledger that cannot be saved, by "Да" or at the end of a session: the program ends, the
    // ledger in a rescue copy of the state folder (0600, the folder 0700); only when that cannot be written
    // either does one line say so on standard error.
    void leavingUnsavedKeepsARescueCopy_data()
    {
        QTest::addColumn<bool>("signal");   // else "Да" to "Выход из программы"
        QTest::addColumn<bool>("fullDisk"); // else a folder nothing can be changed in
        QTest::newRow("Да, folder unchangeable") << false << false;
        QTest::newRow("SIGTERM, folder unchangeable") << true << false;
        QTest::newRow("Да, disk full") << false << true;
        QTest::newRow("SIGTERM, disk full") << true << true;
    }
    void leavingUnsavedKeepsARescueCopy()
    {
        QFETCH(bool, signal);
        QFETCH(bool, fullDisk);
        ScriptedDialogs dialogs;
        Watched program;
        MainWindow &w = program.w;
        dialogs.setNextAnswers({true});
        if (fullDisk)
            QTest::ignoreMessage(QtWarningMsg, kWarning);
        std::unique_ptr<Blocked> blocked;
        QVERIFY(inMyNetwork(w, [&](QDialog &web) {
            typeAndAdd(web, QStringLiteral("555"));
            blocked = std::make_unique<Blocked>(program.dir.path(), fullDisk);
            if (!blocked->isOn())
                return;
            if (signal) {
                std::raise(SIGTERM);
                QTRY_VERIFY(!web.isVisible());
            } else {
                web.reject();
            }
        }));
        if (!blocked->isOn())
            QSKIP("this file system has no immutable attribute");
        if (signal) {
            QTRY_VERIFY(!w.isVisible());
            QCOMPARE(dialogs.calls.size(), 1); // the addition alone; nobody is asked at the end
        } else {
            dialogs.setNextAnswers({true});
            QVERIFY(w.close());
            QCOMPARE(dialogs.asked().last(), kExitTitle + u'|' + kExitQuestion);
        }
        blocked.reset();
        QCOMPARE(program.ledgerFile(), QByteArray("<missing>"));
        QCOMPARE(rescueCopies(), fullDisk ? QStringList() : QStringList{u"web.dat-<time>|\"555\",1\r\n"_s});
        if (!fullDisk) {
            QCOMPARE(permissionsOf(rescueFolder()), mode_t(0700));
            QCOMPARE(permissionsOf(QDir(rescueFolder()).filePath(QDir(rescueFolder()).entryList(QDir::Files).first())),
                     mode_t(0600));
        }
    }

    // The next start tells of each rescue copy once, oldest first, where it is; copies already told, and
    // what is no copy of the program's, are not told.
    void theNextStartTellsWhereEachRescueCopyIs()
    {
        const QDir rescue(rescueFolder());
        QVERIFY(rescue.mkpath(u"."_s));
        QVERIFY(writeFile(rescue.filePath(u"web.dat-20240301-090000"_s), "\"2\",1\r\n"));
        QVERIFY(writeFile(rescue.filePath(u"web.dat-20240229-235959-2"_s), "\"1\",1\r\n"));
        QVERIFY(writeFile(rescue.filePath(u"notes.txt"_s), "his"));
        QVERIFY(QFile::link(u"notes.txt"_s, rescue.filePath(u"web.dat-20240302-000000"_s)));
        const QString told = u"Список участников, который не удалось сохранить в файл web.dat, сохранён в файле "_s;
        QTemporaryDir dir;
        const auto start = [&] {
            ScriptedDialogs dialogs;
            MainWindow w(settingsAt(1), dir.path());
            w.start();
            w.close();
            return dialogs.asked();
        };
        QCOMPARE(start(), (QStringList{u"Ошибка!!!|"_s + told + rescue.filePath(u"web.dat-20240229-235959-2"_s),
                                       u"Ошибка!!!|"_s + told + rescue.filePath(u"web.dat-20240301-090000"_s)}));
        QCOMPARE(start(), QStringList());
        QVERIFY(writeFile(rescue.filePath(u"web.dat-20240302-101010"_s), "\"3\",1\r\n"));
        QCOMPARE(start(), QStringList{u"Ошибка!!!|"_s + told + rescue.filePath(u"web.dat-20240302-101010"_s)});
        QCOMPARE(readFile(rescue.filePath(u"web.dat-20240229-235959-2"_s)), QByteArray("\"1\",1\r\n"));
    }

    // The session manager's save before a logout: the ledger is saved and the program runs on. A save that
    // fails asks the participant when he may be asked ("Нет" cancels the logout); otherwise, and on "Да",
    // the ledger goes to a rescue copy. A ledger that was never opened is not written over web.dat.
    void theSessionManagersSaveDoesNotEndTheProgram_data()
    {
        QTest::addColumn<QString>("state"); // "never opened", "open", "unsaved" (a closing failed)
        QTest::addColumn<bool>("blocked");  // web.dat cannot be written at the save
        QTest::addColumn<bool>("mayAsk");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("goesOn");     // the logout is not cancelled
        QTest::addColumn<QByteArray>("file"); // web.dat afterwards
        QTest::addColumn<QStringList>("rescued");
        const QByteArray his = "\"1\",1\r\n", both = "\"1\",1\r\n\"555\",1\r\n";
        const QStringList rescued{u"web.dat-<time>|"_s + QString::fromLatin1(both)};
        QTest::newRow("never opened") << u"never opened"_s << false << true << QList<bool>() << true << his
                                      << QStringList();
        QTest::newRow("never opened, unwritable")
            << u"never opened"_s << true << true << QList<bool>() << true << his << QStringList();
        QTest::newRow("Моя сеть open") << u"open"_s << false << true << QList<bool>() << true << both << QStringList();
        QTest::newRow("unsaved, saves now")
            << u"unsaved"_s << false << true << QList<bool>() << true << both << QStringList();
        QTest::newRow("open, fails, nobody to ask")
            << u"open"_s << true << false << QList<bool>() << true << his << rescued;
        QTest::newRow("unsaved, fails, nobody to ask")
            << u"unsaved"_s << true << false << QList<bool>() << true << his << rescued;
        QTest::newRow("open, fails, Нет")
            << u"open"_s << true << true << QList<bool>{false} << false << his << QStringList();
        QTest::newRow("unsaved, fails, Да")
            << u"unsaved"_s << true << true << QList<bool>{true} << true << his << rescued;
    }
    void theSessionManagersSaveDoesNotEndTheProgram()
    {
        QFETCH(QString, state);
        QFETCH(bool, blocked);
        QFETCH(bool, mayAsk);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, goesOn);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, rescued);
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        QVERIFY(writeFile(LedgerFile::path(dir.path()), "\"1\",1\r\n"));
        MainWindow w(settingsAt(1), dir.path());
        w.load();
        w.show();
        bool asked = false;
        QList<ScriptedDialogs::Call> calls; // what the commit asked
        const auto commit = [&] {
            dialogs.calls.clear();
            dialogs.setNextAnswers(answers);
            std::unique_ptr<Immutable> locked;
            if (blocked) {
                locked = std::make_unique<Immutable>(dir.path());
                if (!locked->isOn())
                    QSKIP("this file system has no immutable attribute");
            }
            QCOMPARE(w.commitData([&] {
                asked = true;
                return mayAsk;
            }),
                     goesOn);
            calls = dialogs.calls;
        };
        if (state == u"never opened") {
            commit();
        } else {
            dialogs.setNextAnswers({true});
            QVERIFY(inMyNetwork(w, [&](QDialog &web) {
                typeAndAdd(web, QStringLiteral("555"));
                if (state == u"unsaved") {
                    FullDisk full;
                    web.reject();
                    return;
                }
                commit();
                QVERIFY(web.isVisible()); // the window stays as it is
                if (!blocked)
                    QCOMPARE(readFile(LedgerFile::path(dir.path())), file);
                FullDisk full; // its closing cannot save: what web.dat holds is what the commit wrote
                web.reject();
            }));
            if (state == u"unsaved")
                commit();
        }
        QVERIFY(w.isVisible());
        QCOMPARE(readFile(LedgerFile::path(dir.path())), file);
        QCOMPARE(rescueCopies(), rescued);
        QCOMPARE(asked, blocked && state != u"never opened");
        QCOMPARE(calls.size(), answers.size());
        if (!answers.isEmpty()) {
            QCOMPARE(calls.first().title + u'|' + calls.first().text, kExitTitle + u'|' + kExitQuestion);
            QVERIFY(!calls.first().yesByDefault);
        }
    }

    // A save asked for once the program is ending (a signal came first): nobody is asked, the logout is not
    // held up, and the ledger goes to a rescue copy.
    void aSaveAskedForWhileEndingAsksNobody()
    {
        ScriptedDialogs dialogs;
        Watched program;
        MainWindow &w = program.w;
        dialogs.setNextAnswers({true});
        QVERIFY(inMyNetwork(w, [&](QDialog &web) {
            typeAndAdd(web, QStringLiteral("555"));
            FullDisk full;
            web.reject();
        }));
        dialogs.calls.clear();
        Immutable locked(program.dir.path());
        if (!locked.isOn())
            QSKIP("this file system has no immutable attribute");
        w.endSession();
        bool asked = false;
        QVERIFY(w.commitData([&] {
            asked = true;
            return true;
        }));
        QVERIFY(!asked);
        QVERIFY(dialogs.calls.isEmpty());
        QCOMPARE(rescueCopies(), QStringList{u"web.dat-<time>|\"555\",1\r\n"_s});
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(rescueCopies(), QStringList{u"web.dat-<time>|\"555\",1\r\n"_s}); // the same bytes once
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
        QVERIFY(inMyNetwork(w, [&](QDialog &web) {
            typeAndAdd(web, QStringLiteral("555"));
            dialogs.calls.clear();
            std::raise(SIGTERM);
            stillOpen = web.isVisible();
            QTRY_VERIFY(!web.isVisible());
        }));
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
        const RealMessageBoxes boxes;
        const Watchdog limit(std::chrono::seconds(10), "the question that the signal answers");
        QVERIFY(inMyNetwork(w, [&](QDialog &web) {
            QTimer::singleShot(0, &w, [] { std::raise(SIGHUP); });
            typeAndAdd(web, QStringLiteral("42")); // the real question box, answered by the signal
            QTRY_VERIFY(!web.isVisible());
        }));
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(program.ledgerFile(), QByteArray()); // not added, the empty ledger saved
    }

    // SIGTERM while the real "Выход из программы" box is open, the ledger still unsavable: the box goes, the
    // program ends, and the ledger is in a rescue copy.
    void aSignalDuringTheExitQuestionRescues()
    {
        Watched program;
        MainWindow &w = program.w;
        {
            ScriptedDialogs dialogs;
            dialogs.setNextAnswers({true});
            QVERIFY(inMyNetwork(w, [&](QDialog &web) {
                typeAndAdd(web, QStringLiteral("555"));
                FullDisk full;
                web.reject();
            }));
        }
        Immutable locked(program.dir.path());
        if (!locked.isOn())
            QSKIP("this file system has no immutable attribute");
        const RealMessageBoxes boxes;
        const Watchdog limit(std::chrono::seconds(10), "the exit question that the signal answers");
        QString asked;
        QTimer::singleShot(0, &w, [&] {
            if (QWidget *box = QApplication::activeModalWidget())
                asked = box->windowTitle();
            std::raise(SIGTERM);
        });
        QVERIFY(!w.close()); // the question, then the signal answers it
        QCOMPARE(asked, kExitTitle);
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(rescueCopies(), QStringList{u"web.dat-<time>|\"555\",1\r\n"_s});
    }
};

VESKO_WEB_TEST_MAIN(TestClosing)
#include "test_closing.moc"
