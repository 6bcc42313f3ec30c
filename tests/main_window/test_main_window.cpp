#include "controls.h"
#include "files.h"
#include "http_test_server.h"
#include "keys.h"
#include "main_window/main_window.h"
#include "profiles.h"
#include "recorders.h"
#include "web_test_main.h"
#include "widgets/clickable_label.h"
#include "widgets/tab_strip.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// -1: no profile.
Settings settingsWithLevel(int level)
{
    Settings s = settingsAt(std::max(level, 0));
    s.profile.available = level >= 0;
    return s;
}

ClickableLabel *tab(MainWindow &w, int i)
{
    return part<ClickableLabel>(w, QStringLiteral("Level_%1").arg(i));
}

// A main window started in a folder of its own, shown and active, its level page loaded.
struct ActiveWindow {
    QTemporaryDir dir;
    MainWindow w;
    QSignalSpy shown{&w, &MainWindow::pageShown};

    explicit ActiveWindow(const Settings &settings) : w(settings, dir.path())
    {
        QSignalSpy loaded(w.webBrowser(), &QWebEngineView::loadFinished);
        w.start();
        if (!QTest::qWaitForWindowActive(&w) || (loaded.isEmpty() && !loaded.wait(10000)))
            qFatal("main window not ready");
        shown.clear();
    }
    QString file(int level) const { return dir.filePath(u"Level%1.htm"_s.arg(level)); }
};

// Where the focus is, by the control's name; inside the page it is "WebBrowser".
QString focusName(MainWindow &w)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && w.webBrowser()->isAncestorOf(focus))
        return u"WebBrowser"_s;
    return focus ? focus->objectName() : u"<none>"_s;
}

QString bodyText(QWebEngineView *view)
{
    QString text;
    bool done = false;
    view->page()->toPlainText([&](const QString &t) {
        text = t;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    return text;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    // One window for all the rows of a table that only selects levels and moves the focus: each row sets
    // where it starts from, and a window of its own would only load the same page once more.
    std::unique_ptr<ActiveWindow> m_tableWindow;
    QByteArray m_tableWindowFor;

    ActiveWindow &tableWindow(int ownLevel)
    {
        if (!m_tableWindow) {
            m_tableWindow = std::make_unique<ActiveWindow>(settingsWithLevel(ownLevel));
            m_tableWindowFor = QTest::currentTestFunction();
        }
        return *m_tableWindow;
    }

private slots:
    void init()
    {
        if (m_tableWindowFor != QTest::currentTestFunction())
            m_tableWindow.reset(); // no window of another test stays open
    }
    void cleanupTestCase() { m_tableWindow.reset(); }

    void startUpMarksAndRefreshes_data()
    {
        QTest::addColumn<int>("level"); // -1: no profile
        QTest::addColumn<QString>("marks");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<QString>("file");
        QTest::newRow("level 0") << 0 << QStringLiteral("BU - - - -") << 3 << QStringLiteral("Level0.htm");
        QTest::newRow("level 3") << 3 << QStringLiteral("- - - BU -") << 3 << QStringLiteral("Level3.htm");
        QTest::newRow("no profile") << -1 << QStringLiteral("BU - - - -") << 2 << QStringLiteral("Level0.htm");
    }
    void startUpMarksAndRefreshes()
    {
        QFETCH(int, level);
        QFETCH(QString, marks);
        QFETCH(int, refreshes);
        QFETCH(QString, file);
        QTemporaryDir dir;
        MainWindow w(settingsWithLevel(level), dir.path());
        QSignalSpy shown(&w, &MainWindow::pageShown);
        w.load();
        QCOMPARE(levelMarks(w), marks);
        QCOMPARE(shown.size(), refreshes);
        for (const auto &args : shown)
            QCOMPARE(args.at(0).toString(), dir.filePath(file));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{file});
        QCOMPARE(readFile(dir.filePath(file)), writtenPageOf(QStringLiteral(VESKO_PAGE_SOURCES "/") + file));
    }

    void caption()
    {
        QTemporaryDir dir;
        MainWindow w(settingsWithLevel(-1), dir.path());
        w.load();
        // The version is the project's, written in CMakeLists.txt alone.
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Zarnet Vesko - Программа для заработка $15010.02 (Version " VESKO_VERSION ")"));
        QCOMPARE(w.objectName(), QStringLiteral("main"));
        QCOMPARE(w.size(), QSize(593, 367));
        QCOMPARE(w.minimumSize(), w.maximumSize()); // locked
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        w.show();
        QVERIFY(w.isVisible());
        for (const char16_t *name : {u"Command5", u"Command4", u"Command3"})
            QVERIFY(part<QPushButton>(w, name)->isVisible());
        QCOMPARE(part<QPushButton>(w, u"Command5")->text(), QStringLiteral("Моя сеть"));
        QCOMPARE(part<QPushButton>(w, u"Command4")->text(), QStringLiteral("Управление страничкой"));
        QCOMPARE(part<QPushButton>(w, u"Command3")->text(), QStringLiteral("Помощь"));
        QVERIFY(part<QPushButton>(w, u"Command6")->isHidden());
    }

    void clickingTabsMovesTheUnderlineOnly()
    {
        QTemporaryDir dir;
        MainWindow w(settingsWithLevel(2), dir.path());
        w.load();
        w.show();
        QSignalSpy shown(&w, &MainWindow::pageShown);

        QTest::mouseClick(tab(w, 4), Qt::LeftButton);
        QCOMPARE(levelMarks(w), QStringLiteral("- - B - U"));
        QCOMPARE(w.Selected_Level(), 4);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.last().at(0).toString(), dir.filePath(QStringLiteral("Level4.htm")));

        // The selected tab again: the same page is shown again, the file is not rewritten.
        QFile::remove(dir.filePath(QStringLiteral("Level4.htm")));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("Level4.htm")), "mine"));
        QTest::mouseClick(tab(w, 4), Qt::LeftButton);
        QCOMPARE(levelMarks(w), QStringLiteral("- - B - U"));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("Level4.htm"))), QByteArray("mine"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("Level2.htm"), QStringLiteral("Level4.htm")}));
    }

    void oldPageFilesGoAtStartAndOthersStay()
    {
        QTemporaryDir dir;
        for (const char *name : {"Level1.htm", "LEVEL3.HTM", "my_saved_page.htm", "REPORT.HTM", "web.dat"})
            QVERIFY(writeFile(dir.filePath(QLatin1String(name)), "old"));
        MainWindow w(settingsWithLevel(0), dir.path());
        w.load();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{u"Level0.htm"_s, u"my_saved_page.htm"_s, u"REPORT.HTM"_s, u"web.dat"_s}));
        for (const char *name : {"my_saved_page.htm", "REPORT.HTM", "web.dat"})
            QCOMPARE(readFile(dir.filePath(QLatin1String(name))), QByteArray("old"));
        QTest::mouseClick(tab(w, 1), Qt::LeftButton);
        QVERIFY(readFile(dir.filePath(QStringLiteral("Level1.htm"))) != "old");
    }

    void browserShowsThePageWithItsCyrillic()
    {
        QTemporaryDir dir;
        MainWindow w(settingsWithLevel(2), dir.path());
        QSignalSpy loaded(w.webBrowser(), &QWebEngineView::loadFinished);
        w.load();
        w.show();
        QVERIFY(!loaded.isEmpty() || loaded.wait(10000));
        QVERIFY(loaded.last().at(0).toBool());
        QCOMPARE(w.webBrowser()->url(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("Level2.htm"))));
        const QString text = bodyText(w.webBrowser());
        QVERIFY2(text.contains(QStringLiteral("2 уровень")), qPrintable(text.left(200)));
        QVERIFY(text.contains(QStringLiteral("0.02 WMZ")));
        QCOMPARE(w.webBrowser()->title(), QStringLiteral("2 уровень"));
    }

    void unwritableFolderKeepsTheWindowUsable()
    {
        MainWindow w(settingsWithLevel(1), QStringLiteral("/proc"));
        QSignalSpy shown(&w, &MainWindow::pageShown);
        w.load();
        w.show();
        QCOMPARE(shown.size(), 3);
        QTest::mouseClick(tab(w, 3), Qt::LeftButton);
        QCOMPARE(levelMarks(w), QStringLiteral("- B - U -"));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/Level3.htm")));
    }

    // Each button opens its window modally over the main window; closing it leaves the main window as it was.
    void buttonsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Моя сеть") << QStringLiteral("Command5") << QStringLiteral("Web") << QStringLiteral("Моя сеть");
        QTest::newRow("Управление страничкой")
            << QStringLiteral("Command4") << QStringLiteral("NewPage") << QStringLiteral("Управление страничкой");
        QTest::newRow("Помощь") << QStringLiteral("Command3") << QStringLiteral("Help") << QStringLiteral("Помощь");
    }
    void buttonsOpenTheirWindows()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QTemporaryDir dir;
        Settings s = settingsWithLevel(3);
        s.profile.Curator_EMail = QStringLiteral("curator@example.org");
        MainWindow w(s, dir.path());
        w.load();
        w.show();
        const QString marksBefore = levelMarks(w);

        QString seenName, seenCaption;
        bool seenModal = false;
        QWidget *seenOwner = nullptr;
        QTimer::singleShot(0, &w, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            seenName = modal->objectName();
            seenCaption = modal->windowTitle();
            seenModal = modal->isModal();
            seenOwner = modal->parentWidget();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        part<QPushButton>(w, button)->click(); // returns when the window has closed
        QCOMPARE(seenName, window);
        QCOMPARE(seenCaption, caption);
        QVERIFY(seenModal);
        QCOMPARE(seenOwner, &w);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(levelMarks(w), marksBefore);
        QCOMPARE(w.Selected_Level(), 3);
    }

    // The level keys select the next or the previous level, round from the last to the first and back,
    // wherever the focus is: on a button, on the tab strip, on the news line or in the page. A selection by
    // key is a click: the underline moves, the bold mark stays on the own level (2), the page file is
    // written when it is missing and shown.
    void levelKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("marks");
        const QString marksAt[] = {u"U - B - -"_s, u"- U B - -"_s, u"- - BU - -"_s, u"- - B U -"_s, u"- - B - U"_s};
        for (const char16_t *key :
             {u"Ctrl+Tab", u"Ctrl+PgDown", u"Ctrl+Shift+Tab", u"Ctrl+Shift+Tab as Tab", u"Ctrl+PgUp"}) {
            const QString k = QString::fromUtf16(key);
            const int step = k == u"Ctrl+Tab" || k == u"Ctrl+PgDown" ? 1 : -1;
            for (int from = 0; from < 5; ++from) {
                const int to = (from + step + 5) % 5;
                QTest::addRow("%s from %d", qPrintable(k), from) << k << from << to << marksAt[to];
            }
        }
    }
    void levelKeys()
    {
        QFETCH(QString, key);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, marks);
        ActiveWindow &a = tableWindow(2);
        QStringList seen;
        for (QWidget *place :
             {static_cast<QWidget *>(part<QPushButton>(a.w, u"Command4")), part<QWidget>(a.w, u"Level"),
              part<QWidget>(a.w, u"Label_update"), static_cast<QWidget *>(a.w.webBrowser())}) {
            a.w.Level_Click(from);
            QFile::remove(a.file(to));
            a.shown.clear();
            place->setFocus();
            const QString focus = focusName(a.w);
            pressKey(key);
            seen << u"%1: level %2, %3, shown %4, file %5"_s.arg(focus)
                        .arg(a.w.Selected_Level())
                        .arg(levelMarks(a.w))
                        .arg(a.shown.size() == 1 ? a.shown.at(0).at(0).toString() : u"%1 times"_s.arg(a.shown.size()))
                        .arg(readFile(a.file(to)) == writtenPageOf(u"" VESKO_PAGE_SOURCES "/Level%1.htm"_s.arg(to))
                                 ? u"written"_s
                                 : u"not written"_s);
        }
        const QString expected = u"level %1, %2, shown %3, file written"_s.arg(to).arg(marks, a.file(to));
        QCOMPARE(seen, (QStringList{u"Command4: "_s + expected, u"Level: "_s + expected, u"Label_update: "_s + expected,
                                    u"WebBrowser: "_s + expected}));
    }

    // On the tab strip Left and Right select the tab beside, up to the ends; the focus is shown on the
    // selected tab while the strip has it.
    void arrowsOnTheTabStrip_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("to"); // -1: nothing selected
        QTest::newRow("Right from 0") << 0 << u"Right"_s << 1;
        QTest::newRow("Right from 3") << 3 << u"Right"_s << 4;
        QTest::newRow("Right from 4, the last") << 4 << u"Right"_s << -1;
        QTest::newRow("Left from 4") << 4 << u"Left"_s << 3;
        QTest::newRow("Left from 1") << 1 << u"Left"_s << 0;
        QTest::newRow("Left from 0, the first") << 0 << u"Left"_s << -1;
        QTest::newRow("Enter") << 2 << u"Enter"_s << -1;
        QTest::newRow("Space") << 2 << u"Space"_s << -1;
        QTest::newRow("Escape") << 2 << u"Escape"_s << -1;
    }
    void arrowsOnTheTabStrip()
    {
        QFETCH(int, from);
        QFETCH(QString, key);
        QFETCH(int, to);
        ActiveWindow &a = tableWindow(1);
        a.w.Level_Click(from);
        part<QWidget>(a.w, u"Level")->setFocus();
        a.shown.clear();
        pressKey(key);
        const int selected = to < 0 ? from : to;
        QCOMPARE(a.w.Selected_Level(), selected);
        QCOMPARE(a.shown.size(), to < 0 ? 0 : 1);
        QStringList focusShown;
        for (int i = 0; i < 5; ++i)
            focusShown << (tab(a.w, i)->focusShown() ? u"F"_s : u"-"_s);
        QStringList expected(5, u"-"_s);
        expected[selected] = u"F"_s;
        QCOMPARE(focusShown, expected);
        QVERIFY(a.w.isVisible());

        pressKey(u"Tab"_s); // the focus leaves the strip, and its mark goes
        for (int i = 0; i < 5; ++i)
            QVERIFY(!tab(a.w, i)->focusShown());
    }

    // The three buttons, the tab strip, the news line, then the page.
    void tabOrder()
    {
        ActiveWindow a(settingsWithLevel(0));
        QCOMPARE(focusName(a.w), u"Command5"_s);
        QCOMPARE(tabVisits(5, u"Tab"_s, [&] { return focusName(a.w); }),
                 (QStringList{u"Command4"_s, u"Command3"_s, u"Level"_s, u"Label_update"_s, u"WebBrowser"_s}));
        part<QWidget>(a.w, u"Label_update")->setFocus();
        QCOMPARE(tabVisits(4, u"Shift+Tab"_s), (QStringList{u"Level"_s, u"Command3"_s, u"Command4"_s, u"Command5"_s}));
    }

    // Enter and Space press the focused button; the window has no default button and Escape does nothing.
    void keys_data()
    {
        addKeyCases({
            {u"Command5", u"Enter", u"opened Web"_s},
            {u"Command5", u"keypad Enter", u"opened Web"_s},
            {u"Command5", u"Space", u"opened Web"_s},
            {u"Command5", u"Escape", u"nothing"_s},
            {u"Command4", u"Enter", u"opened NewPage"_s},
            {u"Command4", u"Space", u"opened NewPage"_s},
            {u"Command3", u"Enter", u"opened Help"_s},
            {u"Command3", u"Space", u"opened Help"_s},
            {u"Command3", u"Escape", u"nothing"_s},
            {u"Level", u"Enter", u"nothing"_s},
            {u"Label_update", u"Escape", u"nothing"_s},
        });
    }
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(QString, key);
        QFETCH(QString, outcome);
        RecordingShell shell;
        Settings s = settingsWithLevel(3);
        ActiveWindow a(s);
        QStringList seen;
        QTimer::singleShot(0, &a.w, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                seen << u"opened "_s + modal->objectName();
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
        part<QWidget>(a.w, focus)->setFocus();
        pressKey(key);
        QCoreApplication::processEvents();
        for (const QString &link : shell.opened)
            seen << u"link "_s + link;
        if (!a.w.isVisible())
            seen << u"closed"_s;
        QCOMPARE(seen.isEmpty() ? u"nothing"_s : seen.join(u", "_s), outcome);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(a.w.Selected_Level(), 3);
    }

    // Enter and Space on the news line hand its link to the shell, as a click does.
    void newsLineKeys()
    {
        HttpTestServer site;
        site.setReply("/news.txt", {QByteArray("okНовость дня;https://zarnet.example/n")});
        Settings s = settingsWithLevel(1);
        s.siteBase = site.base();
        RecordingShell shell;
        ActiveWindow a(s);
        auto *news = part<ClickableLabel>(a.w, u"Label_update");
        (void)QTest::qWaitFor([&] { return news->text() == u"Новость дня"_s; }, 10000);
        QCOMPARE(news->text(), u"Новость дня"_s);
        QTest::mouseClick(news, Qt::LeftButton);
        news->setFocus();
        pressKey(u"Enter"_s);
        pressKey(u"keypad Enter"_s);
        pressKey(u"Space"_s);
        QCOMPARE(shell.opened, QStringList(4, u"https://zarnet.example/n"_s));
    }

    // A mailto: or wmk: link clicked in a level page goes to the shell through Open_Link, as every link of
    // the program does. The page is one of the participant's own: a page file that is there is shown as it is.
    void linksInAPageGoToTheShell_data()
    {
        QTest::addColumn<QString>("href");
        QTest::newRow("mailto") << u"mailto:curator@example.org?subject=Zarnet"_s;
        QTest::newRow("wmk") << u"wmk:msgto?to=123456789012&subject=Zarnet"_s;
    }
    void linksInAPageGoToTheShell()
    {
        QFETCH(QString, href);
        RecordingShell shell;
        ActiveWindow a(settingsWithLevel(1));
        QVERIFY(writeFile(a.file(0), "<!DOCTYPE html><html><head><meta charset=\"windows-1251\"></head><body>"
                                     "<a id=\"link\" href=\"" +
                                         href.toLatin1() +
                                         "\" style=\"position:absolute;left:40px;top:30px;width:200px;height:40px\">"
                                         "link</a></body></html>\r\n"));
        QSignalSpy loaded(a.w.webBrowser(), &QWebEngineView::loadFinished);
        QTest::mouseClick(tab(a.w, 0), Qt::LeftButton);
        QVERIFY(!loaded.isEmpty() || loaded.wait(10000));
        QVERIFY(loaded.last().at(0).toBool());
        QCOMPARE(a.w.webBrowser()->url(), QUrl::fromLocalFile(a.file(0)));

        // Where the link is, asked in a world of the program's own: the page's scripts may be off.
        QVariantList centre;
        bool answered = false;
        a.w.webBrowser()->page()->runJavaScript(
            u"(function () { const r = document.getElementById('link').getBoundingClientRect();"
            u" return [r.left + r.width / 2, r.top + r.height / 2]; })()"_s,
            QWebEngineScript::ApplicationWorld, [&](const QVariant &result) {
                centre = result.toList();
                answered = true;
            });
        QVERIFY(QTest::qWaitFor([&] { return answered; }, 10000));
        QCOMPARE(centre.size(), 2);
        const QPoint at(qRound(centre.at(0).toDouble()), qRound(centre.at(1).toDouble()));

        QWidget *surface = a.w.webBrowser()->focusProxy();
        QVERIFY(surface);
        QTest::mouseMove(surface, at);
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
        (void)QTest::qWaitFor([&] { return !shell.opened.isEmpty(); }, 5000);
        QCOMPARE(shell.opened, QStringList{href});
        QCOMPARE(a.w.webBrowser()->url(), QUrl::fromLocalFile(a.file(0))); // the page stays
    }

    void accessibleNames()
    {
        ActiveWindow a(settingsWithLevel(1));
        a.w.Level_Click(3);
        QCOMPARE(accessibleName(&a.w), a.w.windowTitle());
        QCOMPARE(accessibleRole(&a.w), QAccessible::Window);
        auto *strip = part<TabStrip>(a.w, u"Level");
        QCOMPARE(accessibleName(strip), u"Уровни"_s);
        QCOMPARE(accessibleRole(strip), QAccessible::PageTabList);
        QStringList tabs;
        for (int i = 0; i < 5; ++i) {
            QAccessibleInterface *t = QAccessible::queryAccessibleInterface(tab(a.w, i));
            tabs << u"%1 %2%3"_s.arg(t->text(QAccessible::Name))
                        .arg(t->role() == QAccessible::PageTab ? u"tab"_s : u"?"_s)
                        .arg(t->state().selected ? u" selected"_s : QString());
        }
        QCOMPARE(tabs, (QStringList{u"Начало tab"_s, u"1 Уровень tab"_s, u"2 Уровень tab"_s,
                                    u"3 Уровень tab selected"_s, u"4 Уровень tab"_s}));
        // With the focus on the strip, the selected tab is the focused one.
        strip->setFocus();
        QAccessibleInterface *focused = QAccessible::queryAccessibleInterface(strip)->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->object(), tab(a.w, 3));
        auto *news = part<ClickableLabel>(a.w, u"Label_update");
        QCOMPARE(accessibleName(news), u"Информация:"_s);
        QCOMPARE(accessibleRole(news), QAccessible::Link);
        QCOMPARE(accessibleName(part<QPushButton>(a.w, u"Command5")), u"Моя сеть"_s);
        QCOMPARE(accessibleName(part<QPushButton>(a.w, u"Command4")), u"Управление страничкой"_s);
        QCOMPARE(accessibleName(part<QPushButton>(a.w, u"Command3")), u"Помощь"_s);
        QCOMPARE(accessibleName(a.w.webBrowser()), u"Страница уровня"_s);
    }

    // The tab texts come from the one table of level names; the designed form holds none of its own.
    void tabTexts()
    {
        QTemporaryDir dir;
        MainWindow w(settingsWithLevel(-1), dir.path());
        QStringList texts;
        for (int i = 0; i < 5; ++i)
            texts << tab(w, i)->text();
        QCOMPARE(texts, (QStringList{u"Начало"_s, u"1 Уровень"_s, u"2 Уровень"_s, u"3 Уровень"_s, u"4 Уровень"_s}));
    }

    // The web view's menus are Qt's, in Russian, whatever the locale of the participant.
    void webViewMenusAreRussian_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("Back") << int(QWebEnginePage::Back) << u"Назад"_s;
        QTest::newRow("Forward") << int(QWebEnginePage::Forward) << u"Вперёд"_s;
        QTest::newRow("Reload") << int(QWebEnginePage::Reload) << u"Перезагрузить"_s;
        QTest::newRow("Copy") << int(QWebEnginePage::Copy) << u"Копировать"_s;
        QTest::newRow("Select all") << int(QWebEnginePage::SelectAll) << u"Выделить всё"_s;
        QTest::newRow("Save page") << int(QWebEnginePage::SavePage) << u"Сохранить страницу"_s;
        QTest::newRow("View page source") << int(QWebEnginePage::ViewSource) << u"Исходный код страницы"_s;
        QTest::newRow("Copy link") << int(QWebEnginePage::CopyLinkToClipboard) << u"Скопировать адрес ссылки"_s;
    }
    void webViewMenusAreRussian()
    {
        QFETCH(int, action);
        QFETCH(QString, text);
        QTemporaryDir dir;
        MainWindow w(settingsWithLevel(0), dir.path());
        QCOMPARE(w.webBrowser()->page()->action(QWebEnginePage::WebAction(action))->text(), text);
    }

    void hiddenAuthoringCommand()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("1")));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("1/Level2.htm")), "<p>2</p>"));
        MainWindow w(settingsWithLevel(0), dir.path());
        w.load();
        part<QPushButton>(w, u"Command6")->click();
        QCOMPARE(readFile(dir.filePath(QStringLiteral("1/Level2.htm.txt"))).size(), 8 + 2);
    }

    // What is wrong with vesko.ini is told once the window is there, one box for each thing.
    void settingsProblemsAreToldAtStart()
    {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        Settings s = settingsWithLevel(1);
        s.problems = QStringList{QStringLiteral("первое"), QStringLiteral("второе")};
        MainWindow w(s, dir.path());
        w.start();
        QVERIFY(w.isVisible());
        QCOMPARE(dialogs.errors(), s.problems);
    }

    // What a later start on the folder asks of the running program: its window in front and active.
    void bringToFrontRaisesAndActivates()
    {
        QTemporaryDir dir;
        MainWindow w(settingsWithLevel(0), dir.path());
        w.load();
        w.show();
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        w.showMinimized();
        w.bringToFront();
        QTRY_VERIFY(w.isActiveWindow());
        QVERIFY(!w.isMinimized());
    }
};

VESKO_WEB_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
