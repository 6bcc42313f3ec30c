#include "controls.h"
#include "files.h"
#include "immutable.h"
#include "network/ledger.h"
#include "network/ledger_file.h"
#include "network/web_window.h"
#include "recorders.h"
#include "shared/profile.h"
#include "widget_test_main.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kSaveFailed = u"Не удалось сохранить список участников в файл web.dat"_s;
const QByteArray kOld = "\"100000000001\",1\r\n\"100000000002\",2\r\n";

} // namespace

class TestUnwritableFolder : public QObject {
    Q_OBJECT
private slots:
    // The participant adds someone and closes the window while nothing in the folder can be changed: he is
    // told, the old file stays, and the next closing, once the folder can be written again, saves his entry.
    void closingReportsAndLosesNothing_data()
    {
        QTest::addColumn<bool>("wholeFolder");
        QTest::newRow("folder immutable") << true;
        QTest::newRow("web.dat immutable") << false;
    }
    void closingReportsAndLosesNothing()
    {
        QFETCH(bool, wholeFolder);
        QTemporaryDir dir;
        const QString path = LedgerFile::path(dir.path());
        QVERIFY(writeFile(path, kOld));
        ScriptedDialogs dialogs;
        dialogs.setNextAnswers({true});
        Ledger ledger;
        {
            WebWindow w(ledger, Profile(), dir.path(), nullptr);
            w.show();
            QTest::keyClicks(part<QLineEdit>(w, u"Text1"), u"333"_s);
            QTest::mouseClick(part<QPushButton>(w, u"Command1"), Qt::LeftButton);
            QCOMPARE(rows(w), (QStringList{u"100000000001 (1 уровень)"_s, u"333 (1 уровень)"_s}));

            Immutable locked(wholeFolder ? dir.path() : path);
            if (!locked.isOn())
                QSKIP("this file system has no immutable attribute");
            QTest::mouseClick(part<QPushButton>(w, u"Command2"), Qt::LeftButton);
            QVERIFY(!w.isVisible());
            QCOMPARE(dialogs.errors(), QStringList{kSaveFailed});
            QVERIFY(locked.lift());
        }
        QCOMPARE(readFile(path), kOld);
        // No temporary file left, and no backup of a file that stayed (backups/ is made when the folder
        // itself can be written).
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 wholeFolder ? QStringList{u"web.dat"_s} : (QStringList{u"backups"_s, u"web.dat"_s}));
        QCOMPARE(QDir(dir.filePath(u"backups"_s)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList());

        WebWindow w(ledger, Profile(), dir.path(), nullptr);
        w.show();
        QCOMPARE(rows(w), (QStringList{u"100000000001 (1 уровень)"_s, u"333 (1 уровень)"_s}));
        w.close();
        QCOMPARE(dialogs.errors(), QStringList{kSaveFailed});
        QCOMPARE(readFile(path), kOld + "\"333\",1\r\n");
        const QDir backups(dir.filePath(u"backups"_s));
        QCOMPARE(backups.entryList(QDir::Files).size(), 1);
        QCOMPARE(readFile(backups.filePath(backups.entryList(QDir::Files).first())), kOld);
    }
};

VESKO_WIDGET_TEST_MAIN(TestUnwritableFolder)
#include "test_unwritable_folder.moc"
