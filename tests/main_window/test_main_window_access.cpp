// The main window as a screen reader and a keyboard user meet it: the news line's name in each state and
// its announcements, the level page's content once assistive technology is there, where the focus is, and
// the colours on a dark desktop.
#include "accessibility_events.h"
#include "contrast.h"
#include "controls.h"
#include "dark_palette.h"
#include "focus_shots.h"
#include "http_test_server.h"
#include "keys.h"
#include "main_window/main_window.h"
#include "profiles.h"
#include "web_test_main.h"
#include "widgets/clickable_label.h"

#include <QAccessible>
#include <QApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

ClickableLabel *newsLine(MainWindow &w)
{
    return part<ClickableLabel>(w, u"Label_update");
}

QString describe(QObject *object, QAccessible::Text text)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(text) : u"<none>"_s;
}

// A main window in a folder of its own against the site at `base`, shown and active, its page loaded.
struct ShownWindow {
    QTemporaryDir dir;
    MainWindow w;

    explicit ShownWindow(const QString &base, int level = 1) : w(settingsAt(level, base), dir.path(), 20s)
    {
        QSignalSpy loaded(w.webBrowser(), &QWebEngineView::loadFinished);
        w.start();
        if (!QTest::qWaitForWindowActive(&w) || (loaded.isEmpty() && !loaded.wait(20000)))
            qFatal("main window not ready");
    }
    // The news fetch at once rather than after its second, to its end.
    bool fetchNews()
    {
        QSignalSpy done(&w, &MainWindow::newsShown);
        part<QTimer>(w, u"Timer_Update")->start(0);
        return done.wait(20000);
    }
};

// The page as a screen reader reads it: "<role>: <text>" for its headings, paragraphs, list items and links,
// the text of each gathered from the pieces inside it. The page's nodes are the web engine's, whose classes
// carry no type information: a build that checks dynamic types is told not to check these calls.
VESKO_NO_VPTR_CHECK QString textOf(QAccessibleInterface *node)
{
    QString text;
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface *child = node->child(i))
            text += child->role() == QAccessible::StaticText ? child->text(QAccessible::Name) : textOf(child);
    return text;
}

VESKO_NO_VPTR_CHECK void readInto(QStringList &out, QAccessibleInterface *node, int depth)
{
    if (!node || depth > 40)
        return;
    switch (node->role()) {
    case QAccessible::Heading: out << u"heading: "_s + node->text(QAccessible::Name); break;
    case QAccessible::Paragraph: out << u"paragraph: "_s + textOf(node); break;
    case QAccessible::ListItem: out << u"list item: "_s + textOf(node); break;
    case QAccessible::Link: out << u"link: "_s + node->text(QAccessible::Name); break;
    default: break;
    }
    for (int i = 0; i < node->childCount(); ++i)
        readInto(out, node->child(i), depth + 1);
}

QStringList pageAsRead(QWebEngineView *view)
{
    QStringList out;
    readInto(out, QAccessible::queryAccessibleInterface(view), 0);
    return out;
}

} // namespace

class TestMainWindowAccess : public QObject {
    Q_OBJECT
private slots:
    // The news line is a link named by what it shows and described by its caption; each change of its text
    // is announced with the new name. Before the fetch, and when the news text is empty, its caption names it.
    void newsLineIsNamedByWhatItShows_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: no site answers
        QTest::addColumn<QStringList>("announced");
        QTest::addColumn<QString>("description");
        QTest::newRow("news") << QByteArray("okОткрыт приём заявок на 3 уровень;https://zarnet.example/n")
                              << QStringList{u"NameChanged: Загрузка..."_s,
                                             u"NameChanged: Открыт приём заявок на 3 уровень"_s}
                              << u"Информация:"_s;
        QTest::newRow("site not found") << QByteArray()
                                        << QStringList{u"NameChanged: Загрузка..."_s,
                                                       u"NameChanged: Ошибка!!! Сервер не найден!!!"_s}
                                        << u"Информация:"_s;
        QTest::newRow("empty news") << QByteArray("ok;https://zarnet.example/n")
                                    << QStringList{u"NameChanged: Загрузка..."_s, u"NameChanged: Информация:"_s}
                                    << u"Перейти"_s;
    }
    void newsLineIsNamedByWhatItShows()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, announced);
        QFETCH(QString, description);
        if (!AccessibilityEvents::available())
            QSKIP("needs Qt's private headers (qt6-base-private-dev; make test installs it)");
        HttpTestServer site;
        site.setReply("/news.txt", {body, "text/plain; charset=utf-8"});
        const QString base = body.isEmpty() ? u"http://127.0.0.1:%1"_s.arg(closedPort()) : site.base();
        ShownWindow s(base);
        ClickableLabel *news = newsLine(s.w);
        QCOMPARE(accessibleRole(news), QAccessible::Link);
        QCOMPARE(accessibleName(news), u"Информация:"_s); // nothing shown yet
        QCOMPARE(describe(news, QAccessible::Description), u"Перейти"_s);

        AccessibilityEvents events;
        QVERIFY(s.fetchNews());
        QCOMPARE(events.of(news, {QAccessible::NameChanged}), announced);
        QCOMPARE(accessibleName(news), announced.last().mid(13));
        QCOMPARE(describe(news, QAccessible::Description), description);
        QCOMPARE(news->toolTip(), u"Перейти"_s);
    }

    // No assistive technology: the engine builds nothing of the page for one. Once one turns Qt's
    // accessibility on, the page shown is read: its heading, paragraphs, list items and links, for each level.
    void levelPageIsReadOnceAssistiveTechnologyIsThere()
    {
        if (!AccessibilityEvents::available())
            QSKIP("needs Qt's private headers (qt6-base-private-dev; make test installs it)");
        ShownWindow s(u"http://127.0.0.1:9"_s, 2);
        QTest::qWait(500); // nothing can say that no tree comes: the time one takes when it does, twice
        QCOMPARE(pageAsRead(s.w.webBrowser()), QStringList());

        AccessibilityEvents on;
        // Within a limit of its own: a tree that never comes fails at the limit.
        QVERIFY(QTest::qWaitFor([&] { return pageAsRead(s.w.webBrowser()).contains(u"heading: 2 уровень"_s); }, 10000));
        const QStringList read = pageAsRead(s.w.webBrowser());
        QCOMPARE(read.first(), u"heading: 2 уровень"_s);
        QVERIFY2(read.contains(u"link: Как вести учёт в программе"_s), qPrintable(read.join(u'\n')));
        QVERIFY2(read.contains(u"paragraph: Цена входа на 2 уровень — 0.02 WMZ. Вместе с 1 уровнем участник, "
                               u"дошедший до 2 уровня, заплатил 0.03 WMZ."_s),
                 qPrintable(read.join(u'\n')));
        QVERIFY2(read.contains(u"heading: Как вести учёт в программе"_s), qPrintable(read.join(u'\n')));
        QVERIFY2(std::any_of(read.cbegin(), read.cend(),
                             [](const QString &r) {
                                 return r.startsWith(u"list item: 1. Когда участник заплатил Вам за 2 уровень"_s);
                             }),
                 qPrintable(read.join(u'\n')));

        // Another level: its page is read in its turn.
        s.w.Level_Click(0);
        QVERIFY(QTest::qWaitFor(
            [&] { return pageAsRead(s.w.webBrowser()).value(0) == u"heading: Начало: как устроен проект Zarnet"_s; },
            10000));
        QVERIFY(pageAsRead(s.w.webBrowser()).contains(u"link: Цены уровней"_s));
    }

    // A shot of the window with the focus on the control, reached with Tab, and one with the focus where it
    // was before: the control looks different. Around the page it is the ring that does it, the page itself
    // may change under it.
    void focusShows_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("before");
        QTest::newRow("the level page") << u"WebBrowser"_s << u"Label_update"_s;
        QTest::newRow("a button") << u"Command4"_s << u"Command5"_s;
        QTest::newRow("the news line, a link") << u"Label_update"_s << u"Level"_s;
        QTest::newRow("the level tabs") << u"Level"_s << u"Command3"_s;
    }
    void focusShows()
    {
        QFETCH(QString, control);
        QFETCH(QString, before);
        ShownWindow s(u"http://127.0.0.1:%1"_s.arg(closedPort()));
        QVERIFY(s.fetchNews()); // the news line holds its text from now on
        QWidget *target = part<QWidget>(s.w, control);
        part<QWidget>(s.w, before)->setFocus(Qt::TabFocusReason);
        const QImage without = shotOf(s.w);
        pressKey(u"Tab"_s);
        QVERIFY(target == QApplication::focusWidget() || target->isAncestorOf(QApplication::focusWidget()));
        const QImage with = shotOf(s.w);
        const QRegion where = control == u"WebBrowser" ? marginOf(s.w, target) : QRegion(placeOf(s.w, target));
        const QString seen = focusShownOn(target, with, without, where);
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
    }

    // The window opens with the focus on its first button, shown as it is.
    void focusShowsAsTheWindowOpens()
    {
        ShownWindow s(u"http://127.0.0.1:9"_s);
        checkFocusShowsAsOpened(s.w, u"Command5"_s);
    }

    // On a dark desktop the blue news line stays blue and readable on the window: 4.5:1 at least. On a light
    // one it is the blue it was designed in.
    void newsLineColourOnADarkDesktop()
    {
        const QPalette light = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        ShownWindow s(u"http://127.0.0.1:9"_s);
        ClickableLabel *news = newsLine(s.w);
        QCOMPARE(news->palette().color(QPalette::WindowText), QColor(0, 0, 255));

        QApplication::setPalette(darkPalette()); // the windows take it as the desktop changes theme
        QTRY_COMPARE(news->palette().color(QPalette::Window), QColor(0x2d, 0x2d, 0x2d));
        const QColor text = news->palette().color(QPalette::WindowText);
        QVERIFY2(wcagContrast(text, QColor(0x2d, 0x2d, 0x2d)) >= 4.5, qPrintable(text.name()));
        QVERIFY2(hueNear(text, 240), qPrintable(text.name()));

        QApplication::setPalette(light);
        QTRY_COMPARE(news->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }
};

VESKO_WEB_TEST_MAIN(TestMainWindowAccess)
#include "test_main_window_access.moc"
