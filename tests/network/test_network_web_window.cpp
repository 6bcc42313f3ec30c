#include "controls.h"
#include "files.h"
#include "keys.h"
#include "ledger_entries.h"
#include "network/ledger.h"
#include "network/ledger_file.h"
#include "network/web_view_window.h"
#include "network/web_window.h"
#include "platform/regular_file.h"
#include "profiles.h"
#include "recorders.h"
#include "shared/profile.h"
#include "watchdog.h"
#include "widgets/accessibility.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString kAddTitle = u"Добавление нового участника"_s;
const QString kSaveFailed = u"Не удалось сохранить список участников в файл web.dat"_s;

QString addQuestion(const QString &wmid, int level)
{
    return kAddTitle + u"|Вы действительно хотите добавить участника\r\nс WM идентификатором "_s + wmid + u" на "_s +
           QString::number(level) + u" уровень"_s;
}

int selectedRow(QWidget &w)
{
    auto *list = part<QListWidget>(w, u"List1");
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

QString text(QWidget &w, const char16_t *label)
{
    return part<QLabel>(w, label)->text();
}

// Picks a level entry with the keyboard, as a participant would.
void chooseLevel(QWidget &w, int level)
{
    auto *combo = part<QComboBox>(w, u"Combo1");
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 1; i < level; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

void closeBy(QWidget &w, const QString &how)
{
    if (how == u"button")
        QTest::mouseClick(part<QPushButton>(w, u"Command2"), Qt::LeftButton);
    else if (how == u"Escape in the WMID box")
        QTest::keyClick(part<QLineEdit>(w, u"Text1"), Qt::Key_Escape);
    else if (how == u"Escape in the level selector")
        QTest::keyClick(part<QComboBox>(w, u"Combo1"), Qt::Key_Escape);
    else
        w.close();
}

// Double-clicks row `row` of List1 (or the empty part of the list when there is no such row). While the
// participant view is open, `drive` gets it; a view left open is then closed by its close box.
// Returns whether a view opened.
bool doubleClickRow(QWidget &w, int row, const std::function<void(WebViewWindow &)> &drive = {})
{
    auto *list = part<QListWidget>(w, u"List1");
    bool opened = false;
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        auto *view = w.findChild<WebViewWindow *>(u"Web_view"_s);
        if (!view || !view->isVisible())
            return;
        opened = true;
        if (drive)
            drive(*view);
        if (view->isVisible())
            view->close();
    });
    const QPoint at = row < list->count() ? list->visualItemRect(list->item(row)).center()
                                          : QPoint(20, list->viewport()->height() - 4);
    // The first click of a double-click, then the second one, which arrives as the double-click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    return opened;
}

// Counts the participant views that open, with their captions; each is closed by its close box as soon as
// it shows (after `drive`, when given).
class ViewWatcher : public QObject {
public:
    explicit ViewWatcher(std::function<void(WebViewWindow &)> drive = {}) : m_drive(std::move(drive))
    {
        qApp->installEventFilter(this);
    }
    QStringList captions;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *view = qobject_cast<WebViewWindow *>(watched);
        if (view && event->type() == QEvent::Show) {
            captions.append(view->windowTitle());
            QTimer::singleShot(0, view, [this, view] {
                if (m_drive)
                    m_drive(*view);
                if (view->isVisible())
                    view->close();
            });
        }
        return false;
    }

private:
    std::function<void(WebViewWindow &)> m_drive;
};

// A full disk: the window of the child adds one participant and is closed; what the message boxes said
// goes to standard output, one per line.
int closeOnFullDisk(const QString &folder)
{
    ScriptedDialogs dialogs;
    dialogs.setNextAnswers({true});
    Ledger ledger;
    WebWindow w(ledger, Profile(), folder, nullptr);
    w.show();
    typeAndAdd(w, u"123456789012345"_s);
    closeBy(w, u"button"_s);
    for (const QString &e : dialogs.errors())
        std::printf("%s\n", e.toUtf8().constData());
    return ledger.Net_Count() == 3 ? 0 : 2;
}

const QByteArray kThree = "\"11\",1\r\n\"22\",2\r\n\"11\",3\r\n";

// What sits at web.dat when "Моя сеть" is opened.
enum class AtWebDat {
    Missing,
    Empty,
    Fifo,
    LinkToDevZero,
    Folder,
    ReadError,
    Over64MB,
    LinkToFile,
    LinkToFileOutside,
    DanglingLink,
    LinkToFolder,
};

// dir is the program folder; outside, beside it, is another folder of the participant's.
bool put(AtWebDat what, const QDir &dir, const QDir &outside)
{
    const QString path = LedgerFile::path(dir.path());
    switch (what) {
    case AtWebDat::Missing: return true;
    case AtWebDat::Empty: return writeFile(path, {});
    case AtWebDat::Fifo: return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case AtWebDat::LinkToDevZero: return QFile::link(u"/dev/zero"_s, path);
    case AtWebDat::Folder: return dir.mkdir(u"web.dat"_s);
    case AtWebDat::ReadError: return QFile::link(u"/proc/self/mem"_s, path); // a read that fails with EIO
    case AtWebDat::Over64MB: return writeFile(path, kThree) && QFile::resize(path, 65 << 20); // zeros after
    case AtWebDat::LinkToFile:
        return writeFile(dir.filePath(u"ledger.dat"_s), kThree) && QFile::link(u"ledger.dat"_s, path);
    case AtWebDat::LinkToFileOutside:
        return writeFile(outside.filePath(u"theirs.dat"_s), kThree) &&
               QFile::link(outside.filePath(u"theirs.dat"_s), path);
    case AtWebDat::DanglingLink: return QFile::link(u"gone.dat"_s, path);
    case AtWebDat::LinkToFolder: return dir.mkdir(u"sub"_s) && QFile::link(u"sub"_s, path);
    }
    return false;
}

// What a path holds, as a participant would find it: a link and what it leads to, a FIFO, a folder, the
// bytes of a file (a large one by its size and digest).
QByteArray onDisk(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "<missing>";
    if (S_ISLNK(st.st_mode)) {
        const QFileInfo link(path);
        return "link to " + QFile::encodeName(link.symLinkTarget()).split('/').last() + ": " +
               onDisk(link.symLinkTarget());
    }
    if (S_ISFIFO(st.st_mode))
        return "<FIFO>";
    if (S_ISCHR(st.st_mode))
        return "<device>";
    if (S_ISDIR(st.st_mode))
        return "<folder>";
    if (st.st_size > (1 << 20)) {
        const QByteArray sha256 = sha256Of(path);
        return sha256.isNull() ? QByteArray("<unreadable>")
                               : QByteArray::number(qint64(st.st_size)) + " bytes, " + sha256.toHex();
    }
    return readFile(path);
}

// Records the owner of every error box as well.
class OwnerRecordingDialogs : public ScriptedDialogs {
public:
    void error(QWidget *owner, const QString &text) override
    {
        owners.append(owner);
        ScriptedDialogs::error(owner, text);
    }
    QList<QWidget *> owners;
};

const QString kNotRead = u"Не удалось прочитать файл web.dat: список участников не открыт, файл не изменён"_s;

} // namespace

Q_DECLARE_METATYPE(AtWebDat)

class TestWebWindow : public QObject {
    Q_OBJECT
private slots:
    void opensEmptyAtDesignedSize()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        Ledger ledger;
        WebWindow w(ledger, profileAt(1), dir.path(), nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.objectName(), u"Web"_s);
        QCOMPARE(w.windowTitle(), u"Моя сеть"_s);
        QCOMPARE(w.size(), QSize(313, 305));
        QCOMPARE(rows(w), QStringList());
        QCOMPARE(text(w, u"Label4"), u"0"_s);
        QCOMPARE(text(w, u"Summa"), u"0 WMZ"_s);
        QCOMPARE(text(w, u"Label7"), QString());
        QCOMPARE(text(w, u"Label1"), u"Добавить нового участника на 1 уровень:"_s);
        auto *combo = part<QComboBox>(w, u"Combo1");
        QCOMPARE(QApplication::focusWidget(), combo);
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->currentIndex(), 0);
        const QStringList endings{u" за 0.01 WMZ (1 уровень)"_s, u" за 0.02 WMZ (2 уровень)"_s,
                                  u" за 0.25 WMZ (3 уровень)"_s, u" за 15 WMZ (4 уровень)"_s};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(combo->itemText(i).endsWith(endings[i]), qPrintable(combo->itemText(i)));
        QCOMPARE(QStringList({combo->itemText(0), combo->itemText(1), combo->itemText(2), combo->itemText(3)}),
                 (QStringList{u"Купившие за 0.01 WMZ (1 уровень)"_s, u"Купившие за 0.02 WMZ (2 уровень)"_s,
                              u"Купившие за 0.25 WMZ (3 уровень)"_s, u"Купившие за 15 WMZ (4 уровень)"_s}));
        // No default button: with the focus on the level selector, none is.
        for (QPushButton *b : w.findChildren<QPushButton *>())
            QVERIFY(b->autoDefault() && !b->isDefault());

        closeBy(w, u"button"_s);
        QVERIFY(!w.isVisible());
        QCOMPARE(readFile(LedgerFile::path(dir.path())), QByteArray());
        QVERIFY(dialogs.calls.isEmpty());
    }

    // Every text of the window as it opens over an empty ledger.
    void texts()
    {
        QTemporaryDir dir;
        Ledger ledger;
        WebWindow w(ledger, profileAt(1), dir.path(), nullptr);
        QCOMPARE(windowTexts(w), (QStringList{
                                     u"Web: Моя сеть"_s,
                                     u"Command1: Добавить"_s,
                                     u"Command2: Закрыть"_s,
                                     u"Label1: Добавить нового участника на 1 уровень:"_s,
                                     u"Label2: Участники:"_s,
                                     u"Label3: Заработано в проекте Zarnet:"_s,
                                     u"Label4: 0"_s,
                                     u"Label5: Участников в списке:"_s,
                                     u"Label6: WMID"_s,
                                     u"Label7: "_s,
                                     u"Summa: 0 WMZ"_s,
                                 }));
    }

    // "Моя сеть" opened as the main window opens it, over whatever sits at web.dat: a file it can read opens
    // (a missing one as an empty ledger), and closing writes through a link to a regular file inside the
    // program folder, keeping the old file in backups/; a link out of the folder or to nothing opens but is
    // never written (the participant is told, the ledger stays in memory); anything else is refused with
    // one error box over the main window, the ledger in memory stays, and nothing is written.
    void opensOnlyOverAReadableLedger_data()
    {
        QTest::addColumn<AtWebDat>("what");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("rows");  // level 1, as the window opens
        QTest::addColumn<QByteArray>("after");  // at web.dat once "5" was added and the window closed
        QTest::addColumn<QByteArray>("backup"); // what backups/ then holds; null: no backups/
        QTest::addColumn<bool>("saved");
        const QByteArray added = "\"5\",1\r\n";
        QTest::newRow("missing") << AtWebDat::Missing << true << QStringList() << added << QByteArray() << true;
        QTest::newRow("empty") << AtWebDat::Empty << true << QStringList() << added << QByteArray() << true;
        QTest::newRow("link to a regular file") << AtWebDat::LinkToFile << true << QStringList{u"11 (3 уровень)"_s}
                                                << "link to ledger.dat: " + kThree + added << kThree << true;
        QTest::newRow("link to a file outside")
            << AtWebDat::LinkToFileOutside << true << QStringList{u"11 (3 уровень)"_s}
            << "link to theirs.dat: " + kThree << QByteArray() << false;
        QTest::newRow("dangling link") << AtWebDat::DanglingLink << true << QStringList()
                                       << QByteArray("link to gone.dat: <missing>") << QByteArray() << false;
        QTest::newRow("link to a folder") << AtWebDat::LinkToFolder << false << QStringList()
                                          << QByteArray("link to sub: <folder>") << QByteArray() << false;
        QTest::newRow("FIFO") << AtWebDat::Fifo << false << QStringList() << QByteArray("<FIFO>") << QByteArray()
                              << false;
        QTest::newRow("link to /dev/zero") << AtWebDat::LinkToDevZero << false << QStringList()
                                           << QByteArray("link to zero: <device>") << QByteArray() << false;
        QTest::newRow("folder") << AtWebDat::Folder << false << QStringList() << QByteArray("<folder>") << QByteArray()
                                << false;
        QTest::newRow("read error") << AtWebDat::ReadError << false << QStringList() << QByteArray() << QByteArray()
                                    << false;
        QTest::newRow("65 MB") << AtWebDat::Over64MB << false << QStringList() << QByteArray() << QByteArray() << false;
    }
    void opensOnlyOverAReadableLedger()
    {
        QFETCH(AtWebDat, what);
        QFETCH(bool, opens);
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, backup);
        QFETCH(bool, saved);
        QTemporaryDir dir, outside;
        const QString path = LedgerFile::path(dir.path());
        QVERIFY(put(what, QDir(dir.path()), QDir(outside.path())));
        const QByteArray before = onDisk(path);
        if (after.isEmpty())
            after = before;
        QStringList files = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
        if (what == AtWebDat::Missing)
            files.append(u"web.dat"_s);
        if (!backup.isNull())
            files.prepend(u"backups"_s);

        OwnerRecordingDialogs dialogs;
        dialogs.setNextAnswers({true});
        Ledger ledger;
        QVERIFY(ledger.add(u"777"_s, 2)); // what an earlier opening left in memory
        QWidget mainWindow;
        mainWindow.show();
        // Whatever sits there, the opening never blocks: it reads only after a look at what it opened.
        std::optional<Watchdog> limit(std::in_place, std::chrono::seconds(5), "opening \"Моя сеть\"");
        WebWindow w(ledger, profileAt(0), dir.path(), &mainWindow);
        bool shown = false;
        QStringList listed;
        QTimer::singleShot(0, &w, [&] {
            if (!w.isVisible())
                return;
            shown = true;
            listed = ::rows(w);
            if (!opens) {
                // Hidden, not closed: a closing would save, and as root through the link it would replace
                // the system's /dev/zero.
                w.hide();
                return;
            }
            typeAndAdd(w, u"5"_s);
            closeBy(w, u"button"_s);
        });
        QCOMPARE(w.exec(), int(QDialog::Rejected));
        limit.reset();

        QCOMPARE(shown, opens);
        QCOMPARE(onDisk(path), after);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System), files);
        QCOMPARE(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
                 what == AtWebDat::LinkToFileOutside ? QStringList{u"theirs.dat"_s} : QStringList());
        if (!backup.isNull()) {
            const QDir backups(dir.filePath(u"backups"_s));
            const QStringList kept = backups.entryList(QDir::Files);
            QCOMPARE(kept.size(), 1);
            QCOMPARE(readFile(backups.filePath(kept.first())), backup);
        }
        if (opens) {
            QCOMPARE(listed, rows);
            QStringList asked{addQuestion(u"5"_s, 1)};
            if (!saved)
                asked.append(u"Ошибка!!!|"_s + kSaveFailed);
            QCOMPARE(dialogs.asked(), asked);
            QCOMPARE(ledger.hasUnsavedChanges(), !saved);
            QCOMPARE(entries(ledger).last(), u"5|1"_s);
        } else {
            QCOMPARE(dialogs.asked(), QStringList{u"Ошибка!!!|"_s + kNotRead});
            QCOMPARE(dialogs.owners, QList<QWidget *>{&mainWindow});
            QCOMPARE(ledger.Net_Count(), 1);
            QCOMPARE(rowsOf(ledger, 2), QStringList{u"777 (2 уровень)"_s});
            QVERIFY(!ledger.hasUnsavedChanges());
        }
    }

    void levelSelectorRelabelsAndLists_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("1") << 1 << QStringList{u"11 (3 уровень)"_s, u"33 (3 уровень)"_s};
        QTest::newRow("2") << 2 << QStringList{u"22 (2 уровень)"_s};
        QTest::newRow("3") << 3 << QStringList{u"11 (3 уровень)"_s, u"33 (3 уровень)"_s, u"33 (3 уровень)"_s};
        QTest::newRow("4") << 4 << QStringList();
    }
    void levelSelectorRelabelsAndLists()
    {
        QFETCH(int, level);
        QFETCH(QStringList, rows);
        QTemporaryDir dir;
        QVERIFY(writeFile(LedgerFile::path(dir.path()), kThree + "\"33\",3\r\n\"33\",1\r\n\"33\",3\r\n\"0\",9\r\n"));
        Ledger ledger;
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        chooseLevel(w, level);
        QCOMPARE(w.selectedLevel(), level);
        QCOMPARE(text(w, u"Label1"), u"Добавить нового участника на %1 уровень:"_s.arg(level));
        QCOMPARE(::rows(w), rows);
        QCOMPARE(text(w, u"Label4"), QString::number(rows.size()));
        QCOMPARE(text(w, u"Summa"), u"0.79 WMZ"_s);
    }

    void wmidBoxTakesDigitsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("box");
        QTest::newRow("letters, blank, sign, point") << u"a1 -2.b3+,"_s << QString() << u"123"_s;
        QTest::newRow("sixteenth digit refused") << u"1234567890123456"_s << QString() << u"123456789012345"_s;
        QTest::newRow("pasted text is not filtered") << u"9"_s << u"<b>x</b> 1"_s << u"9<b>x</b> 1"_s;
    }
    void wmidBoxTakesDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, box);
        QTemporaryDir dir;
        Ledger ledger;
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        auto *edit = part<QLineEdit>(w, u"Text1");
        QTest::keyClicks(edit, typed);
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(0x42F), u"Я"_s, Qt::NoModifier); // a Cyrillic layout
        QTest::keyClick(edit, Qt::Key_Return);
        if (!pasted.isEmpty()) {
            paste(edit, pasted);
        }
        QCOMPARE(edit->text(), box);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), box.chopped(1));
        QVERIFY(w.isVisible());
    }

    // Enter presses the focused button, and on the list opens the selected row; the window has no default
    // button, so Enter elsewhere does nothing, also after "Добавить" has had the focus. Space presses the
    // focused button; Escape closes from anywhere and saves.
    void keys_data()
    {
        QTest::addColumn<QStringList>("path"); // keys that bring the focus there from the level selector
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("outcome");
        const QString add = u"asked Добавление нового участника"_s, view = u"view Участник - WMID 11"_s;
        // The Tab key makes the first row the current one; Space selects it.
        const QStringList toList{u"Tab"_s, u"Space"_s}, toBox{u"Tab"_s, u"Tab"_s}, toAdd{u"Tab"_s, u"Tab"_s, u"Tab"_s},
            toClose{u"Shift+Tab"_s}, backFromAdd{u"Tab"_s, u"Tab"_s, u"Tab"_s, u"Shift+Tab"_s},
            roundToSelector{u"Tab"_s, u"Tab"_s, u"Tab"_s, u"Tab"_s, u"Tab"_s};
        const struct {
            const char *name;
            QStringList path;
            const char16_t *key;
            QString outcome;
        } rows[] = {
            {"Enter on the level selector", {}, u"Enter", u"nothing"_s},
            {"keypad Enter on the level selector", {}, u"keypad Enter", u"nothing"_s},
            {"Escape on the level selector", {}, u"Escape", u"closed"_s},
            {"Enter on a row", toList, u"Enter", view},
            {"keypad Enter on a row", toList, u"keypad Enter", view},
            {"Space on a row", {u"Tab"_s}, u"Space", u"nothing"_s},
            {"Escape on a row", toList, u"Escape", u"closed"_s},
            {"Enter on the list without a selected row", {u"Tab"_s}, u"Enter", u"nothing"_s},
            {"Enter in the WMID box", toBox, u"Enter", u"nothing"_s},
            {"Enter in the WMID box after Добавить", backFromAdd, u"Enter", u"nothing"_s},
            {"Enter on the level selector after Добавить", roundToSelector, u"Enter", u"nothing"_s},
            {"Escape in the WMID box", toBox, u"Escape", u"closed"_s},
            {"Enter on Добавить", toAdd, u"Enter", add},
            {"keypad Enter on Добавить", toAdd, u"keypad Enter", add},
            {"Space on Добавить", toAdd, u"Space", add},
            {"Escape on Добавить", toAdd, u"Escape", u"closed"_s},
            {"Enter on Закрыть", toClose, u"Enter", u"closed"_s},
            {"Space on Закрыть", toClose, u"Space", u"closed"_s},
            {"Escape on Закрыть", toClose, u"Escape", u"closed"_s},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << r.path << QString::fromUtf16(r.key) << r.outcome;
    }
    void keys()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, key);
        QFETCH(QString, outcome);
        QTemporaryDir dir;
        QVERIFY(writeFile(LedgerFile::path(dir.path()), kThree));
        ScriptedDialogs dialogs;
        Ledger ledger;
        ViewWatcher views;
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClicks(part<QLineEdit>(w, u"Text1"), u"5"_s);
        for (const QString &k : path)
            pressKey(k);
        pressKey(key);
        QStringList seen;
        for (const QString &caption : views.captions)
            seen << u"view "_s + caption;
        for (const ScriptedDialogs::Call &c : dialogs.calls)
            seen << u"asked "_s + c.title;
        if (!w.isVisible())
            seen << u"closed"_s;
        QCOMPARE(seen.isEmpty() ? u"nothing"_s : seen.join(u", "_s), outcome);
        QCOMPARE(readFile(LedgerFile::path(dir.path())), kThree); // nothing added; a closing saved it as it was
        QCOMPARE(::rows(w), QStringList{u"11 (3 уровень)"_s});
    }

    // Enter on a selected row is the double-click: the view of that row, once, then the refresh and the row
    // selected again (or the one that moved up into its place after a delete).
    void enterOnARowOpensItsParticipant_data()
    {
        QTest::addColumn<QStringList>("select"); // keys in the list, which the Tab key reached at its first row
        QTest::addColumn<bool>("deleteInTheView");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::addColumn<int>("selectedAfter");
        const QStringList all{u"8 (1 уровень)"_s, u"123456789 (2 уровень)"_s, u"9 (1 уровень)"_s};
        const QStringList space{u"Space"_s}, down{u"Down"_s}, toEnd{u"Down"_s, u"Down"_s};
        QTest::newRow("first row") << space << false << u"Участник - WMID 8"_s << all << 0;
        QTest::newRow("second row") << down << false << u"Участник - WMID 123456789"_s << all << 1;
        QTest::newRow("second row, deleted")
            << down << true << u"Участник - WMID 123456789"_s << QStringList{all[0], all[2]} << 1;
        QTest::newRow("last row, deleted") << toEnd << true << u"Участник - WMID 9"_s << all.mid(0, 2) << -1;
    }
    void enterOnARowOpensItsParticipant()
    {
        QFETCH(QStringList, select);
        QFETCH(bool, deleteInTheView);
        QFETCH(QString, caption);
        QFETCH(QStringList, rowsAfter);
        QFETCH(int, selectedAfter);
        QTemporaryDir dir;
        QVERIFY(
            writeFile(LedgerFile::path(dir.path()), "\"8\",1\r\n\"123456789\",1\r\n\"123456789\",2\r\n\"9\",1\r\n"));
        ScriptedDialogs dialogs;
        dialogs.setNextAnswers({true});
        Ledger ledger;
        ViewWatcher views([&](WebViewWindow &view) {
            if (deleteInTheView)
                pressKey(part<QPushButton>(view, u"Command2"), u"Enter"_s);
        });
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        pressKey(u"Tab"_s);
        QCOMPARE(QApplication::focusWidget(), part<QListWidget>(w, u"List1"));
        for (const QString &key : select)
            pressKey(key);
        pressKey(u"Enter"_s);
        QCOMPARE(views.captions, QStringList{caption});
        QCOMPARE(dialogs.calls.size(), deleteInTheView ? 1 : 0);
        QCOMPARE(rows(w), rowsAfter);
        QCOMPARE(selectedRow(w), selectedAfter);
        QVERIFY(w.isVisible());
    }

    void tabOrder()
    {
        QTemporaryDir dir;
        Ledger ledger;
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), part<QComboBox>(w, u"Combo1"));
        QCOMPARE(tabVisits(5), (QStringList{u"List1"_s, u"Text1"_s, u"Command1"_s, u"Command2"_s, u"Combo1"_s}));
        QCOMPARE(tabVisits(5, u"Shift+Tab"_s),
                 (QStringList{u"Command2"_s, u"Command1"_s, u"Text1"_s, u"List1"_s, u"Combo1"_s}));
    }

    void accessibleNames()
    {
        QTemporaryDir dir;
        Ledger ledger;
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        QCOMPARE(accessibleName(&w), u"Моя сеть"_s);
        QCOMPARE(accessibleRole(&w), QAccessible::Dialog);
        auto *combo = part<QComboBox>(w, u"Combo1");
        QCOMPARE(accessibleLabel(combo), u"Участники:"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(combo)->text(QAccessible::Value), combo->currentText());
        QCOMPARE(accessibleName(part<QListWidget>(w, u"List1")), u"Список участников"_s);
        QCOMPARE(accessibleRole(part<QListWidget>(w, u"List1")), QAccessible::List);
        QCOMPARE(accessibleName(part<QLineEdit>(w, u"Text1")), u"WMID"_s);
        QCOMPARE(accessibleLabel(part<QLineEdit>(w, u"Text1")), u"WMID"_s);
        QCOMPARE(accessibleName(part<QPushButton>(w, u"Command1")), u"Добавить"_s);
        QCOMPARE(accessibleName(part<QPushButton>(w, u"Command2")), u"Закрыть"_s);
    }

    // Text committed by an input method passes the digit test of typed keys; "Добавить" sees what stays.
    void inputMethodCommits_data()
    {
        QTest::addColumn<QStringList>("commits");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("asked");
        const QString wrong = u"Ошибка!!!|Введите WMID участника"_s;
        QTest::newRow("a Cyrillic letter") << QStringList{u"Ж"_s} << QString() << wrong;
        QTest::newRow("digits") << QStringList{u"12"_s, u"3"_s} << u"123"_s << addQuestion(u"123"_s, 1);
        QTest::newRow("digits among letters, blanks and signs")
            << QStringList{u"1a 2-3.4+"_s} << u"1234"_s << addQuestion(u"1234"_s, 1);
        QTest::newRow("digits of other scripts") << QStringList{u"\u0661\uFF12"_s} << QString() << wrong;
        QTest::newRow("sixteen digits") << QStringList{u"1234567890123456"_s} << u"123456789012345"_s
                                        << addQuestion(u"123456789012345"_s, 1);
    }
    void inputMethodCommits()
    {
        QFETCH(QStringList, commits);
        QFETCH(QString, box);
        QFETCH(QString, asked);
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        Ledger ledger;
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        auto *edit = part<QLineEdit>(w, u"Text1");
        edit->setFocus();
        for (const QString &commit : commits)
            commitText(edit, commit);
        QCOMPARE(edit->text(), box);
        QTest::mouseClick(part<QPushButton>(w, u"Command1"), Qt::LeftButton);
        QCOMPARE(dialogs.asked(), QStringList{asked});
    }

    void addFlow_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("boxAfter");
        const QString wrong = u"Ошибка!!!|Введите WMID участника"_s;
        QTest::newRow("confirmed at level 2")
            << 2 << u"123456789012"_s << QList<bool>{true} << QStringList{addQuestion(u"123456789012"_s, 2)}
            << QStringList{u"22 (2 уровень)"_s, u"123456789012 (2 уровень)"_s} << QString();
        QTest::newRow("a WMID already listed is added again")
            << 1 << u"22"_s << QList<bool>{true} << QStringList{addQuestion(u"22"_s, 1)}
            << QStringList{u"11 (3 уровень)"_s, u"22 (2 уровень)"_s} << QString();
        QTest::newRow("refused") << 2 << u"5"_s << QList<bool>{false} << QStringList{addQuestion(u"5"_s, 2)}
                                 << QStringList{u"22 (2 уровень)"_s} << u"5"_s;
        QTest::newRow("empty box") << 2 << QString() << QList<bool>{true} << QStringList{wrong}
                                   << QStringList{u"22 (2 уровень)"_s} << QString();
        QTest::newRow("pasted letters") << 2 << u"12ab"_s << QList<bool>{true} << QStringList{wrong}
                                        << QStringList{u"22 (2 уровень)"_s} << u"12ab"_s;
        QTest::newRow("pasted blanks") << 2 << u" 12 "_s << QList<bool>{true} << QStringList{wrong}
                                       << QStringList{u"22 (2 уровень)"_s} << u" 12 "_s;
        QTest::newRow("pasted markup") << 2 << u"<b>1</b>"_s << QList<bool>{true} << QStringList{wrong}
                                       << QStringList{u"22 (2 уровень)"_s} << u"<b>1</b>"_s;
        QTest::newRow("pasted Cyrillic") << 2 << u"ВМИД"_s << QList<bool>{true} << QStringList{wrong}
                                         << QStringList{u"22 (2 уровень)"_s} << u"ВМИД"_s;
    }
    void addFlow()
    {
        QFETCH(int, level);
        QFETCH(QString, pasted);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, rows);
        QFETCH(QString, boxAfter);
        QTemporaryDir dir;
        QVERIFY(writeFile(LedgerFile::path(dir.path()), kThree));
        ScriptedDialogs dialogs;
        dialogs.setNextAnswers(answers);
        Ledger ledger;
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        chooseLevel(w, level);
        auto *edit = part<QLineEdit>(w, u"Text1");
        if (!pasted.isEmpty()) {
            paste(edit, pasted);
        }
        QTest::mouseClick(part<QPushButton>(w, u"Command1"), Qt::LeftButton);
        QCOMPARE(dialogs.asked(), asked);
        QCOMPARE(::rows(w), rows);
        QCOMPARE(text(w, u"Label4"), QString::number(rows.size()));
        QCOMPARE(edit->text(), boxAfter);
    }

    // Hostile pastes into the WMID box, under the participant's Russian settings: the box keeps its 15
    // characters, the button decides, and whatever was asked, nothing reaches the list or web.dat.
    void hostilePasteChangesNothing_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("askedToAdd"); // the text passes as a number: the add is asked and refused
        const QString markup = u"<img src=x onerror=alert(1)>"_s.repeated(400);
        QTest::newRow("10000 letters") << QString(10000, u'w') << QString(15, u'w') << false;
        QTest::newRow("10000 Cyrillic letters") << QString(10000, u'ж') << QString(15, u'ж') << false;
        QTest::newRow("10000 digits") << QString(10000, u'7') << QString(15, u'7') << true;
        QTest::newRow("10000 characters of markup") << markup << markup.left(15) << false;
        QTest::newRow("markup around digits") << u"<b>12</b>"_s << u"<b>12</b>"_s << false;
        QTest::newRow("right-to-left mark first") << u"\u200F12345"_s << u"\u200F12345"_s << false;
        QTest::newRow("right-to-left override inside") << u"123\u202E456"_s << u"123\u202E456"_s << false;
        QTest::newRow("Arabic letter mark last") << u"12345\u061C"_s << u"12345\u061C"_s << false;
        QTest::newRow("Cyrillic look-alikes of 300") << u"З00"_s << u"З00"_s << false;
        QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662\u0663"_s << u"\u0661\u0662\u0663"_s << false;
        QTest::newRow("full-width digits") << u"\uFF11\uFF12\uFF13"_s << u"\uFF11\uFF12\uFF13"_s << false;
    }
    void hostilePasteChangesNothing()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, box);
        QFETCH(bool, askedToAdd);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        QTemporaryDir dir;
        const QString path = LedgerFile::path(dir.path());
        QVERIFY(writeFile(path, kThree));
        ScriptedDialogs dialogs;
        Ledger ledger;
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        auto *edit = part<QLineEdit>(w, u"Text1");
        paste(edit, pasted);
        QCOMPARE(edit->text(), box);
        QTest::mouseClick(part<QPushButton>(w, u"Command1"), Qt::LeftButton);
        QCOMPARE(dialogs.asked(),
                 askedToAdd ? QStringList{addQuestion(box, 1)} : QStringList{u"Ошибка!!!|Введите WMID участника"_s});
        QCOMPARE(edit->text(), box);
        QCOMPARE(::rows(w), QStringList{u"11 (3 уровень)"_s});
        closeBy(w, u"button"_s);
        QCOMPARE(readFile(path), kThree);
        QCOMPARE(dialogs.calls.size(), 1);
    }

    void addRefusedWhenTheLedgerIsFull()
    {
        QTemporaryDir dir;
        QByteArray full;
        for (int i = 0; i < Ledger::Capacity; ++i)
            full += '"' + QByteArray::number(i) + "\",4\r\n";
        QVERIFY(writeFile(LedgerFile::path(dir.path()), full));
        ScriptedDialogs dialogs;
        dialogs.setNextAnswers({true});
        Ledger ledger;
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        chooseLevel(w, 4);
        typeAndAdd(w, u"777"_s);
        QCOMPARE(dialogs.asked(),
                 QStringList{u"Ошибка!!!|Список участников заполнен: можно хранить не более 2001 записи"_s});
        QCOMPARE(text(w, u"Label4"), u"2001"_s);
        QCOMPARE(part<QLineEdit>(w, u"Text1")->text(), u"777"_s);
        closeBy(w, u"button"_s);
        QCOMPARE(readFile(LedgerFile::path(dir.path())), full);
    }

    // Four entries of level 1 are exactly 0.04: no notice yet; the fifth brings it and the window grows
    // to uncover it. The next opening with the earnings below the threshold is at the designed size again.
    void noticeAppearsAndTheWindowGrows()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(LedgerFile::path(dir.path()), "\"1\",1\r\n\"2\",1\r\n\"3\",1\r\n\"4\",1\r\n"));
        ScriptedDialogs dialogs;
        dialogs.setNextAnswers({true});
        Ledger ledger;
        {
            WebWindow w(ledger, profileAt(1), dir.path(), nullptr);
            w.show();
            QCOMPARE(text(w, u"Label7"), QString());
            QCOMPARE(w.size(), QSize(313, 305));
            typeAndAdd(w, u"5"_s);
            QCOMPARE(text(w, u"Label7"), u"Внимание!!! У вас достаточно средств для перехода на 2 уровень!!!"_s);
            QCOMPARE(w.size(), QSize(313, 345));
            QVERIFY(w.rect().contains(part<QLabel>(w, u"Label7")->geometry()));
            closeBy(w, u"button"_s);
        }
        {
            WebWindow w(ledger, profileAt(1), dir.path(), nullptr);
            w.show();
            QCOMPARE(w.size(), QSize(313, 345));
            QCOMPARE(text(w, u"Label7"), u"Внимание!!! У вас достаточно средств для перехода на 2 уровень!!!"_s);
            closeBy(w, u"button"_s);
        }
        QVERIFY(writeFile(LedgerFile::path(dir.path()), "\"1\",1\r\n"));
        WebWindow w(ledger, profileAt(1), dir.path(), nullptr);
        w.show();
        QCOMPARE(w.size(), QSize(313, 305));
        QCOMPARE(text(w, u"Label7"), QString());
    }

    void doubleClickShowsTheParticipant()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(LedgerFile::path(dir.path()), "\"8\",1\r\n\"123456789\",1\r\n\"123456789\",2\r\n"));
        ScriptedDialogs dialogs;
        Ledger ledger;
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        QString caption, level, funds;
        QWidget *owner = nullptr;
        QVERIFY(doubleClickRow(w, 1, [&](WebViewWindow &view) {
            caption = view.windowTitle();
            level = part<QLabel>(view, u"Label2")->text();
            funds = part<QLabel>(view, u"Label4")->text();
            owner = view.parentWidget();
            QTest::mouseClick(part<QPushButton>(view, u"Command1"), Qt::LeftButton);
        }));
        QCOMPARE(ledger.Net_Row().wmid, u"123456789"_s);
        QCOMPARE(ledger.Net_Row().text, u"123456789 (2 уровень)"_s);
        QCOMPARE(caption, u"Участник - WMID 123456789"_s);
        QCOMPARE(level, u"2"_s);
        QCOMPARE(funds, u"0.03 WMZ"_s);
        QCOMPARE(owner, &w);
        QCOMPARE(rows(w), (QStringList{u"8 (1 уровень)"_s, u"123456789 (2 уровень)"_s}));
        QCOMPARE(selectedRow(w), 1);
        QVERIFY(dialogs.calls.isEmpty());
    }

    void doubleClickWithoutARowDoesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(LedgerFile::path(dir.path()), "\"1\",2\r\n"));
        Ledger ledger;
        ledger.setNet_Row({u"b"_s, u"before"_s});
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        QVERIFY(!doubleClickRow(w, 0)); // level 1 lists nothing
        chooseLevel(w, 2);
        QVERIFY(!doubleClickRow(w, 1)); // below the one row
        QCOMPARE(ledger.Net_Row().text, u"before"_s);
        QCOMPARE(rows(w), QStringList{u"1 (2 уровень)"_s});
    }

    // The participant goes from every level; the earnings drop by all his entries, the notice goes and the
    // window returns to its designed size; the row that moved up into his place is selected.
    void confirmedDeleteRefreshes()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(LedgerFile::path(dir.path()), "\"X\",1\r\n\"A\",1\r\n\"B\",1\r\n\"C\",1\r\n\"A\",2\r\n"));
        ScriptedDialogs dialogs;
        dialogs.setNextAnswers({true});
        Ledger ledger;
        WebWindow w(ledger, profileAt(1), dir.path(), nullptr);
        w.show();
        QCOMPARE(text(w, u"Summa"), u"0.06 WMZ"_s);
        QCOMPARE(w.size(), QSize(313, 345));
        bool closed = false;
        QVERIFY(doubleClickRow(w, 1, [&](WebViewWindow &view) {
            QTest::mouseClick(part<QPushButton>(view, u"Command2"), Qt::LeftButton);
            closed = !view.isVisible();
        }));
        QVERIFY(closed);
        QCOMPARE(
            dialogs.asked(),
            QStringList{u"Удаление участника|Вы действительно хотите удалить\r\nучастника A со всех уровней сети?"_s});
        QCOMPARE(rows(w), (QStringList{u"X (1 уровень)"_s, u"B (1 уровень)"_s, u"C (1 уровень)"_s}));
        QCOMPARE(selectedRow(w), 1);
        QCOMPARE(text(w, u"Label4"), u"3"_s);
        QCOMPARE(text(w, u"Summa"), u"0.03 WMZ"_s);
        QCOMPARE(text(w, u"Label7"), QString());
        QCOMPARE(w.size(), QSize(313, 305));
        chooseLevel(w, 2);
        QCOMPARE(rows(w), QStringList());

        // The last row: nothing moves up, so nothing is selected.
        chooseLevel(w, 1);
        dialogs.setNextAnswers({true});
        QVERIFY(doubleClickRow(w, 2, [](WebViewWindow &view) {
            QTest::mouseClick(part<QPushButton>(view, u"Command2"), Qt::LeftButton);
        }));
        QCOMPARE(rows(w), (QStringList{u"X (1 уровень)"_s, u"B (1 уровень)"_s}));
        QCOMPARE(selectedRow(w), -1);

        closeBy(w, u"button"_s);
        QCOMPARE(readFile(LedgerFile::path(dir.path())), QByteArray("\"X\",1\r\n\"B\",1\r\n"));
    }

    void refusedDeleteChangesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(LedgerFile::path(dir.path()), kThree));
        ScriptedDialogs dialogs;
        dialogs.setNextAnswers({false});
        Ledger ledger;
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        bool stayedOpen = false;
        QVERIFY(doubleClickRow(w, 0, [&](WebViewWindow &view) {
            QTest::keyClick(&view, Qt::Key_Escape);
            stayedOpen = view.isVisible();
        }));
        QVERIFY(stayedOpen);
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(rows(w), QStringList{u"11 (3 уровень)"_s});
        QCOMPARE(selectedRow(w), 0);
        QCOMPARE(text(w, u"Summa"), u"0.28 WMZ"_s);
    }

    void closingSaves_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << u"button"_s;
        QTest::newRow("Escape in the WMID box") << u"Escape in the WMID box"_s;
        QTest::newRow("Escape in the level selector") << u"Escape in the level selector"_s;
        QTest::newRow("close box") << u"close box"_s;
    }
    void closingSaves()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        QVERIFY(writeFile(LedgerFile::path(dir.path()), kThree + "\"damaged\r\n"));
        ScriptedDialogs dialogs;
        dialogs.setNextAnswers({true});
        Ledger ledger;
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        chooseLevel(w, 3);
        typeAndAdd(w, u"44"_s);
        closeBy(w, how);
        QVERIFY(!w.isVisible());
        QCOMPARE(readFile(LedgerFile::path(dir.path())), kThree + "\"44\",3\r\n\"damaged\r\n");
        QCOMPARE(dialogs.calls.size(), 1);
    }

    // web.dat became a folder while the window was open: it cannot be replaced. Each closing says so once;
    // the next opening shows the ledger as it was in memory, not the file.
    void failedSaveIsReportedAndTheLedgerKept_data() { closingSaves_data(); }
    void failedSaveIsReportedAndTheLedgerKept()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString path = LedgerFile::path(dir.path());
        ScriptedDialogs dialogs;
        dialogs.setNextAnswers({true});
        Ledger ledger;
        {
            WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
            w.show();
            typeAndAdd(w, u"5"_s);
            QVERIFY(QDir().mkdir(path));
            closeBy(w, how);
            QVERIFY(!w.isVisible());
            QCOMPARE(dialogs.errors(), QStringList{kSaveFailed});
            QVERIFY(ledger.hasUnsavedChanges());
        }
        QVERIFY(QDir().rmdir(path));
        QVERIFY(writeFile(path, "\"old\",1\r\n"));
        WebWindow w(ledger, profileAt(0), dir.path(), nullptr);
        w.show();
        QCOMPARE(rows(w), QStringList{u"5 (1 уровень)"_s});
        closeBy(w, how);
        QCOMPARE(dialogs.errors(), QStringList{kSaveFailed});
        QCOMPARE(readFile(path), QByteArray("\"5\",1\r\n"));
        QVERIFY(!ledger.hasUnsavedChanges());
    }

    void fullDiskLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = LedgerFile::path(dir.path());
        const QByteArray old = "\"100000000001\",1\r\n\"100000000002\",2\r\n";
        QVERIFY(writeFile(path, old));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_CACHE_HOME"_s, dir.filePath(u"cache"_s)); // nobody's cache gets cut files
        child.setProcessEnvironment(env);
        child.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{48, 48};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        child.start(QCoreApplication::applicationFilePath(), {u"--close-on-full-disk"_s, dir.path()});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), kSaveFailed);
        QCOMPARE(readFile(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"web.dat"_s});
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Accessibility::install();
    UnexpectedDialogs::install();
    if (argc == 3 && qstrcmp(argv[1], "--close-on-full-disk") == 0)
        return closeOnFullDisk(QString::fromLocal8Bit(argv[2]));
    TestWebWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_network_web_window.moc"
