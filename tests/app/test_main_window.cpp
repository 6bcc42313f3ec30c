#include "app/level_pages.h"
#include "app/main_window.h"
#include "files.h"
#include "recorders.h"
#include "shared/ansi_code_page.h"
#include "shared/clickable_label.h"
#include "web_test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

Settings settingsWithLevel(int level)
{
    Settings s;
    s.siteBase = QStringLiteral("http://127.0.0.1:9");
    s.profile.available = level >= 0;
    s.profile.Current_Level = level >= 0 ? level : 0;
    return s;
}

ClickableLabel *tab(MainWindow &w, int i)
{
    return w.findChild<ClickableLabel *>(QStringLiteral("Level_%1").arg(i));
}

// Which tabs are bold and which underlined, as "B" / "U" marks per tab: "BU - - - -".
QString marks(MainWindow &w)
{
    QStringList out;
    for (int i = 0; i < 5; ++i) {
        const QFont f = tab(w, i)->font();
        QString m = QString(f.bold() ? QStringLiteral("B") : QString()) + (f.underline() ? QStringLiteral("U") : QString());
        out.append(m.isEmpty() ? QStringLiteral("-") : m);
    }
    return out.join(u' ');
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
private slots:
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
        QCOMPARE(::marks(w), marks);
        QCOMPARE(shown.size(), refreshes);
        for (const auto &args : shown)
            QCOMPARE(args.at(0).toString(), dir.filePath(file));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{file});
        const int n = file.mid(5, 1).toInt();
        QCOMPARE(readFile(dir.filePath(file)), Ansi::encode(LevelPages::Page_Decode(qint16(n + 101))) + "\r\n");
    }

    void caption()
    {
        QTemporaryDir dir;
        MainWindow w(settingsWithLevel(-1), dir.path());
        w.load();
        QCOMPARE(w.windowTitle(), QStringLiteral("Zarnet Vesko - Программа для заработка $15010.02 (Version 1.1.2)"));
        QCOMPARE(w.objectName(), QStringLiteral("main"));
        QCOMPARE(w.size(), QSize(593, 367));
        QCOMPARE(w.minimumSize(), w.maximumSize()); // locked
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        w.show();
        QVERIFY(w.isVisible());
        for (const char *name : {"Command5", "Command4", "Command3"})
            QVERIFY(w.findChild<QPushButton *>(QLatin1String(name))->isVisible());
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("Command5"))->text(), QStringLiteral("Моя сеть"));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("Command4"))->text(), QStringLiteral("Управление страничкой"));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("Command3"))->text(), QStringLiteral("Помощь"));
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("Command6"))->isHidden());
    }

    void clickingTabsMovesTheUnderlineOnly()
    {
        QTemporaryDir dir;
        MainWindow w(settingsWithLevel(2), dir.path());
        w.load();
        w.show();
        QSignalSpy shown(&w, &MainWindow::pageShown);

        QTest::mouseClick(tab(w, 4), Qt::LeftButton);
        QCOMPARE(marks(w), QStringLiteral("- - B - U"));
        QCOMPARE(w.Selected_Level(), 4);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.last().at(0).toString(), dir.filePath(QStringLiteral("Level4.htm")));

        // The selected tab again: the same page is shown again, the file is not rewritten.
        QFile::remove(dir.filePath(QStringLiteral("Level4.htm")));
        QFile mine(dir.filePath(QStringLiteral("Level4.htm")));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
        mine.close();
        QTest::mouseClick(tab(w, 4), Qt::LeftButton);
        QCOMPARE(marks(w), QStringLiteral("- - B - U"));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("Level4.htm"))), QByteArray("mine"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("Level2.htm"), QStringLiteral("Level4.htm")}));
    }

    void oldPageFilesGoAtStartAndOthersStay()
    {
        QTemporaryDir dir;
        for (const char *name : {"Level1.htm", "stale.htm", "web.dat"}) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        MainWindow w(settingsWithLevel(0), dir.path());
        w.load();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("Level0.htm"), QStringLiteral("web.dat")}));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("web.dat"))), QByteArray("old"));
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
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().at(0).toBool(), 20000);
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
        QCOMPARE(marks(w), QStringLiteral("- B - U -"));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/Level3.htm")));
    }

    // Each button opens its window modally over the main window; closing it leaves the main window as it was.
    void buttonsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Моя сеть") << QStringLiteral("Command5") << QStringLiteral("Web") << QStringLiteral("Моя сеть");
        QTest::newRow("Управление страничкой") << QStringLiteral("Command4") << QStringLiteral("NewPage")
                                               << QStringLiteral("Управление страничкой");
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
        const QString marksBefore = marks(w);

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
        w.findChild<QPushButton *>(button)->click(); // returns when the window has closed
        QCOMPARE(seenName, window);
        QCOMPARE(seenCaption, caption);
        QVERIFY(seenModal);
        QCOMPARE(seenOwner, &w);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(marks(w), marksBefore);
        QCOMPARE(w.Selected_Level(), 3);
    }

    void hiddenAuthoringCommand()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("1")));
        QFile in(dir.filePath(QStringLiteral("1/Level2.htm")));
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write("<p>2</p>");
        in.close();
        MainWindow w(settingsWithLevel(0), dir.path());
        w.load();
        w.findChild<QPushButton *>(QStringLiteral("Command6"))->click();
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
