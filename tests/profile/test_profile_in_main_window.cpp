// The profile window as the main window opens it: by its menu, at the first start before the news, and
// what a saved profile changes at once. Each secondary window runs a loop of its own; a driver answers them
// from inside it, in the order they come.
#include "../pages/request_decoding.h"
#include "controls.h"
#include "files.h"
#include "http_test_server.h"
#include "keys.h"
#include "main_window/main_window.h"
#include "recorders.h"
#include "shared/settings.h"
#include "web_test_main.h"
#include "widgets/clickable_label.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A site that does not answer fails the fetch soon, not after the program's minute.
constexpr std::chrono::milliseconds kNewsLimit{5000};

// Hands every window that opens over the main window to `handle`, once it is active, inside its own loop.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget &)> handle) : m_handle(std::move(handle))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_current)
                return;
            m_current = modal;
            opened.append(modal->objectName());
            if (!waitForKeys(*modal)) {
                modal->close(); // a test that fails must not hang in the window's loop
                return;
            }
            m_handle(*modal);
        });
        m_poll.start();
    }
    // Waits until the windows asked for have come and gone.
    bool waitFor(const QStringList &names) const
    {
        return QTest::qWaitFor([&] { return opened == names && !QApplication::activeModalWidget(); }, 10000);
    }

    QStringList opened;

private:
    std::function<void(QWidget &)> m_handle;
    QTimer m_poll;
    QPointer<QWidget> m_current;
};

// The news of a test site, so that no fetch leaves the machine.
void serveNews(HttpTestServer &site, const QByteArray &text)
{
    site.setReply("/news.txt", {"ok" + text + ";http://127.0.0.1/"});
}

} // namespace

class TestProfileInMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Right click on the window or one of its buttons, Shift+F10 and the menu key open the window's menu;
    // its one entry opens the profile window over the main window.
    void theWindowsMenuOpensTheProfile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("right click on the window") << u"right click"_s;
        QTest::newRow("right click on a button") << u"right click on Command3"_s;
        QTest::newRow("Shift+F10") << u"Shift+F10"_s;
        QTest::newRow("the menu key") << u"Menu"_s;
    }
    void theWindowsMenuOpensTheProfile()
    {
        QFETCH(QString, how);
        HttpTestServer site;
        serveNews(site, "Новость");
        QTemporaryDir dir;
        QVERIFY(writeIni(dir.path(), "[profile]\nlevel=1\ncredential=0A\n"));
        MainWindow w(Settings::load(dir.path(), site.base()), dir.path(), kNewsLimit);
        w.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *menu = part<QMenu>(w, u"Menu_Window");
        auto *help = part<QPushButton>(w, u"Command3");
        if (how == u"right click") {
            QTest::mouseClick(w.windowHandle(), Qt::RightButton, {}, QPoint(500, 40));
        } else if (how == u"right click on Command3") {
            QTest::mouseClick(w.windowHandle(), Qt::RightButton, {}, help->geometry().center());
        } else {
            help->setFocus();
            if (how == u"Shift+F10")
                QTest::keyClick(help, Qt::Key_F10, Qt::ShiftModifier);
            else
                QTest::keyClick(help, Qt::Key_Menu);
        }
        QTRY_VERIFY(menu->isVisible());
        QStringList entries;
        for (const QAction *a : menu->actions())
            entries << a->text();
        QCOMPARE(entries, QStringList{u"Профиль участника…"_s});

        QString caption;
        QWidget *owner = nullptr;
        ModalDriver driver([&](QWidget &modal) {
            caption = modal.windowTitle();
            owner = modal.parentWidget();
            QTest::keyClick(&modal, Qt::Key_Escape);
        });
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(driver.waitFor({u"Profile"_s}));
        QCOMPARE(caption, u"Профиль участника"_s);
        QCOMPARE(owner, &w);
        QVERIFY(!menu->isVisible());
        QCOMPARE(readFile(dir.filePath(u"vesko.ini"_s)), QByteArray("[profile]\nlevel=1\ncredential=0A\n"));
    }

    // After "Сохранить": the bold mark on the new level, the new e-mail in "Помощь", the new credential and
    // site in the page requests, the rest of the file as it was. The news had not come yet, so it comes from
    // the new site.
    void aSavedProfileCountsAtOnce()
    {
        HttpTestServer before, after;
        serveNews(before, "Старая новость");
        serveNews(after, "Новость нового сайта");
        QTemporaryDir dir;
        QVERIFY(writeIni(dir.path(), "[site]\nbase=" + before.base().toUtf8() +
                                         "\n[profile]\nlevel=1\ncurator_email=old@example.org\ncredential=0A\n"
                                         "; mine\n"));
        RecordingShell shell;
        ScriptedDialogs dialogs;
        MainWindow w(Settings::load(dir.path()), dir.path(), kNewsLimit);
        QSignalSpy newsShown(&w, &MainWindow::newsShown);
        auto *timer = part<QObject>(w, u"Timer_Update");
        w.start();
        QCOMPARE(levelMarks(w), u"- BU - - -"_s);

        QString helpAddress, shownAddress;
        bool newsWaited = false;
        ModalDriver driver([&](QWidget &modal) {
            if (modal.objectName() == u"Profile") {
                newsWaited = !timer->property("active").toBool();
                typeText(part<QLineEdit>(modal, u"Text_Site"), after.base());
                pressKey(u"Tab"_s);
                pressKey(u"Down"_s);
                pressKey(u"Down"_s);
                pressKey(u"Tab"_s);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                typeText(QApplication::focusWidget(), u"new@example.org"_s);
                pressKey(u"Tab"_s);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                typeText(QApplication::focusWidget(), u"beef"_s);
                pressKey(u"Enter"_s);
            } else if (modal.objectName() == u"Help") {
                helpAddress = part<QLineEdit>(modal, u"Text1")->text();
                pressKey(u"Escape"_s);
            } else if (modal.objectName() == u"NewPage") {
                auto *purse = part<QLineEdit>(modal, u"Text1");
                purse->setFocus();
                purse->end(false);
                typeText(purse, u"000000000000"_s);
                pressKey(u"Enter"_s);
                shownAddress = part<QWidget>(modal, u"Text_Url")->property("plainText").toString();
                pressKey(u"Escape"_s);
            }
        });
        w.openProfile(); // before the news timer can fire
        QVERIFY(driver.waitFor({u"Profile"_s}));
        QVERIFY(newsWaited);
        QCOMPARE(levelMarks(w), u"- U - B -"_s);
        QCOMPARE(readFile(dir.filePath(u"vesko.ini"_s)),
                 "[site]\nbase=" + after.base().toUtf8() +
                     "\n[profile]\nlevel=3\ncurator_email=new@example.org\ncredential=BEEF\n; mine\n");

        part<QPushButton>(w, u"Command3")->click();
        QVERIFY(driver.waitFor({u"Profile"_s, u"Help"_s}));
        QCOMPARE(helpAddress, u"new@example.org"_s);

        part<QPushButton>(w, u"Command4")->click();
        QVERIFY(driver.waitFor({u"Profile"_s, u"Help"_s, u"NewPage"_s}));
        QCOMPARE(shell.opened.size(), 1);
        QCOMPARE(shownAddress, shell.opened.value(0));
        const QString parameter = requestParameter(shell.opened.value(0), after.base() + u"/new_page_prog.php?s="_s);
        QCOMPARE(decodeRequestParameter(parameter), u"nokvn4olr1dh8z39km0ps31873pp4dqh:Z000000000000:BEEF"_s);

        QVERIFY(newsShown.count() == 1 || newsShown.wait(10000));
        QCOMPARE(part<QLabel>(w, u"Label_update")->text(), u"Новость нового сайта"_s);
        QCOMPARE(after.requests("/news.txt"), 1);
        QCOMPARE(before.requests("/news.txt"), 0);
        QVERIFY(dialogs.calls.isEmpty());
    }

    // The notice of "Моя сеть" goes by the level saved: 0.05 WMZ earned are enough to leave level 1, not
    // level 2.
    void theSavedLevelCountsForTheNoticeOfMyNetwork()
    {
        HttpTestServer site;
        serveNews(site, "Новость");
        QTemporaryDir dir;
        QVERIFY(writeIni(dir.path(), "[profile]\nlevel=1\ncredential=0A\n"));
        QByteArray ledger;
        for (int i = 1; i <= 5; ++i)
            ledger += "\"10000000000" + QByteArray::number(i) + "\",1\r\n";
        QVERIFY(writeFile(dir.filePath(u"web.dat"_s), ledger));
        MainWindow w(Settings::load(dir.path(), site.base()), dir.path(), kNewsLimit);
        w.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QStringList notices;
        ModalDriver driver([&](QWidget &modal) {
            if (modal.objectName() == u"Profile") {
                part<QWidget>(modal, u"Combo1")->setFocus();
                pressKey(u"Down"_s);
                pressKey(u"Enter"_s);
                return;
            }
            auto *notice = part<QLabel>(modal, u"Label7");
            notices << (notice->isVisible() ? notice->text() : u"<none>"_s);
            pressKey(u"Escape"_s);
        });
        part<QPushButton>(w, u"Command5")->click();
        QVERIFY(driver.waitFor({u"Web"_s}));
        w.openProfile();
        QVERIFY(driver.waitFor({u"Web"_s, u"Profile"_s}));
        part<QPushButton>(w, u"Command5")->click();
        QVERIFY(driver.waitFor({u"Web"_s, u"Profile"_s, u"Web"_s}));
        QCOMPARE(notices,
                 (QStringList{u"Внимание!!! У вас достаточно средств для перехода на 2 уровень!!!"_s, u"<none>"_s}));
    }

    // The first start in a folder without vesko.ini: the profile window comes over the main window, and the
    // news waits for it. Saved, the first news comes from the site typed; cancelled, from the site in effect,
    // and the next start asks again.
    void theFirstStartAsksBeforeTheNews_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("slow"); // the news timer's second is over before the window is shown
        QTest::newRow("saved") << true << false;
        QTest::newRow("cancelled") << false << false;
        QTest::newRow("saved after a slow start") << true << true;
    }
    void theFirstStartAsksBeforeTheNews()
    {
        QFETCH(bool, save);
        QFETCH(bool, slow);
        HttpTestServer given, typed;
        serveNews(given, "Новость сайта из командной строки");
        serveNews(typed, "Новость введённого сайта");
        QTemporaryDir dir;
        const Settings settings = Settings::load(dir.path(), given.base());
        MainWindow w(settings, dir.path(), kNewsLimit);
        QSignalSpy newsShown(&w, &MainWindow::newsShown);
        auto *timer = part<QObject>(w, u"Timer_Update");

        bool newsWaited = false, noteShown = true;
        QString siteShown, selected;
        ModalDriver driver([&](QWidget &modal) {
            newsWaited = !timer->property("active").toBool() && given.requests("/news.txt") == 0;
            noteShown = part<QLabel>(modal, u"Label_SiteNote")->isVisible();
            auto *site = part<QLineEdit>(modal, u"Text_Site");
            siteShown = site->text();
            selected = site->selectedText();
            if (!save) {
                pressKey(u"Escape"_s);
                return;
            }
            typeText(site, typed.base());
            pressKey(u"Tab"_s);
            pressKey(u"Tab"_s);
            pressKey(u"Tab"_s);
            typeText(QApplication::focusWidget(), u"0a1b"_s);
            pressKey(u"Enter"_s);
        });
        if (slow)
            QThread::msleep(1100); // as a loaded machine may take to show the window
        w.start();
        QVERIFY(driver.waitFor({u"Profile"_s}));
        QVERIFY(newsWaited);
        QVERIFY(!noteShown);
        QCOMPARE(siteShown, given.base());
        QCOMPARE(selected, given.base());

        const QString news = save ? u"Новость введённого сайта"_s : u"Новость сайта из командной строки"_s;
        QVERIFY(newsShown.count() == 1 || newsShown.wait(10000));
        QCOMPARE(part<QLabel>(w, u"Label_update")->text(), news);
        QCOMPARE(typed.requests("/news.txt"), save ? 1 : 0);
        QCOMPARE(given.requests("/news.txt"), save ? 0 : 1);
        QCOMPARE(readFile(dir.filePath(u"vesko.ini"_s)),
                 save ? "[site]\nbase=" + typed.base().toUtf8() +
                            "\n[profile]\nlevel=0\ncurator_email=\ncredential=0A1B\n"
                      : QByteArray("<missing>"));
        QCOMPARE(Settings::load(dir.path()).offerProfile, !save);
    }

    // Asked for while another window is open over the main window (a later start with --profile), the
    // profile window opens once that one has closed; asked for while it is open, no second one comes.
    void askedForWhileAnotherWindowIsOpen()
    {
        HttpTestServer site;
        serveNews(site, "Новость");
        QTemporaryDir dir;
        QVERIFY(writeIni(dir.path(), "[profile]\nlevel=2\ncurator_email=c@example.org\n"));
        MainWindow w(Settings::load(dir.path(), site.base()), dir.path(), kNewsLimit);
        w.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QStringList onTop;
        ModalDriver driver([&](QWidget &) {
            w.openProfile();
            QCoreApplication::processEvents();
            onTop << QApplication::activeModalWidget()->objectName();
            pressKey(u"Escape"_s);
        });
        part<QPushButton>(w, u"Command3")->click();
        QVERIFY(driver.waitFor({u"Help"_s, u"Profile"_s}));
        QCOMPARE(onTop, (QStringList{u"Help"_s, u"Profile"_s}));
    }

    // The profile window shows what vesko.ini holds, a refused value as it stands, so that it can be mended.
    void refusedValuesShowInTheirFields()
    {
        HttpTestServer site;
        serveNews(site, "Новость");
        QTemporaryDir dir;
        QVERIFY(writeIni(dir.path(), "[site]\nbase=https://other.host,https://s.example\n[profile]\nlevel=7\n"
                                     "curator_email=Ivan <ivan@example.org>, b@example.org\ncredential=0a1b\n"));
        ScriptedDialogs dialogs;
        const Settings settings = Settings::load(dir.path(), site.base());
        QCOMPARE(settings.problems.size(), 4);
        MainWindow w(settings, dir.path(), kNewsLimit);
        // Tell the problems, then the window.
        QStringList shown;
        int boxesBefore = -1;
        ModalDriver driver([&](QWidget &modal) {
            boxesBefore = int(dialogs.calls.size());
            shown << part<QLineEdit>(modal, u"Text_Site")->text()
                  << part<QWidget>(modal, u"Combo1")->property("placeholderText").toString()
                  << part<QLineEdit>(modal, u"Text_EMail")->text()
                  << part<QLineEdit>(modal, u"Text_Credential")->text();
            pressKey(u"Escape"_s);
        });
        w.start();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(dialogs.calls.size(), 4);
        w.openProfile();
        QVERIFY(driver.waitFor({u"Profile"_s}));
        QCOMPARE(boxesBefore, 4);
        QCOMPARE(shown, (QStringList{u"https://other.host,https://s.example"_s, u"7"_s,
                                     u"Ivan <ivan@example.org>, b@example.org"_s, u"0a1b"_s}));
    }
};

VESKO_WEB_TEST_MAIN(TestProfileInMainWindow)
#include "test_profile_in_main_window.moc"
