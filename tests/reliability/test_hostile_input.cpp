#include "controls.h"
#include "files.h"
#include "help/help_window.h"
#include "keys.h"
#include "network/ledger.h"
#include "network/ledger_file.h"
#include "network/web_window.h"
#include "pages/new_page_window.h"
#include "recorders.h"
#include "request_decoding.h"
#include "shared/settings.h"
#include "widget_test_main.h"
#include "widgets/clickable_label.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Every text a window shows: its title, labels, boxes and buttons.
QStringList shownTexts(QWidget &window)
{
    QStringList out{window.windowTitle()};
    for (QLabel *l : window.findChildren<QLabel *>())
        out.append(l->text());
    for (QLineEdit *e : window.findChildren<QLineEdit *>())
        out.append(e->text());
    for (QPlainTextEdit *e : window.findChildren<QPlainTextEdit *>())
        out.append(e->toPlainText());
    for (QPushButton *b : window.findChildren<QPushButton *>())
        out.append(b->text());
    return out;
}

// What tells a file apart from any other and from its own earlier state: the same inode, size, blocks and
// time of change, and the same bytes where bytes were written (a write anywhere changes the time).
struct FileState {
    quint64 inode = 0;
    qint64 size = 0, blocks = 0, changed = 0;
    QByteArray head, tail;
    bool operator==(const FileState &) const = default;
};

FileState stateOf(const QString &path, qint64 written)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    FileState state{st.st_ino,       st.st_size,
                    st.st_blocks,    qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                    f.read(written), {}};
    f.seek(st.st_size - written);
    state.tail = f.read(written);
    return state;
}

// A web.dat of `size` bytes that holds ten canonical entries at its start, or at its end, and nothing
// between: a sparse file, made at once and taking no room. Its size alone is what the program must refuse.
bool writeLargeFile(const QString &path, bool entriesFirst, qint64 size)
{
    QByteArray entries;
    for (int i = 0; i < 10; ++i)
        entries += '"' + QByteArray::number(100000000000 + i) + "\"," + QByteArray::number(i % 4 + 1) + "\r\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        return false;
    return f.seek(entriesFirst ? 0 : size - entries.size()) && f.write(entries) == entries.size();
}

} // namespace

class TestHostileInput : public QObject {
    Q_OBJECT
private slots:
    // A web.dat of 100 MB is more than any ledger: "Моя сеть" does not open, says so once, keeps the ledger
    // in memory as it was, and leaves the file byte for byte, without ever reading it into memory.
    void hundredMegabyteLedger_data()
    {
        QTest::addColumn<bool>("entriesFirst");
        QTest::newRow("ten entries, then nothing but zero bytes") << true;
        QTest::newRow("zero bytes, then ten entries") << false;
    }
    void hundredMegabyteLedger()
    {
        QFETCH(bool, entriesFirst);
        QTemporaryDir dir;
        const QString path = LedgerFile::path(dir.path());
        QVERIFY(writeLargeFile(path, entriesFirst, 100 << 20));
        const FileState before = stateOf(path, 4096);
        QCOMPARE(before.size, 100 << 20);

        ScriptedDialogs dialogs;
        Ledger ledger;
        QVERIFY(ledger.add(u"777"_s, 2));
        QWidget mainWindow;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long peakBefore = usage.ru_maxrss;
        QElapsedTimer timer;
        timer.start();
        {
            WebWindow w(ledger, Profile(), dir.path(), &mainWindow);
            bool shown = false;
            QTimer::singleShot(0, &w, [&] {
                shown = w.isVisible();
                w.close();
            });
            QCOMPARE(w.exec(), int(QDialog::Rejected));
            QVERIFY(!shown);
        }
        getrusage(RUSAGE_SELF, &usage);
        qInfo("refused in %lld ms, peak memory %ld MB before and %ld MB after", timer.elapsed(), peakBefore / 1024,
              usage.ru_maxrss / 1024);
        QVERIFY2(usage.ru_maxrss - peakBefore < 32 * 1024, "the file was read into memory");
        QCOMPARE(dialogs.errors(),
                 QStringList{u"Не удалось прочитать файл web.dat: список участников не открыт, файл не изменён"_s});
        QCOMPARE(ledger.Net_Count(), 1);
        QCOMPARE(ledger.Net_WMID(0), u"777"_s);
        QVERIFY(stateOf(path, 4096) == before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{u"web.dat"_s});
    }

    // A profile whose e-mail and credential are markup: the help window shows the e-mail as the very text
    // of the file and hands it on unchanged; the credential appears in no window and leaves only in the hex
    // form of the request. vesko.ini refuses such a credential (it is no hex), so it is put in the profile
    // here, as another source could.
    void profileOfMarkup_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("credential");
        QTest::addColumn<QString>("linkedEmail"); // as Windows-1251 carries it to the shell
        QTest::addColumn<QString>("request");     // the create request as the site reads it
        const QString markupEmail = u"<b>curator</b>@<a/href=http://127.0.0.1:9/>x</a><img/src=x>"_s;
        const QString key = u"nokvn4olr1dh8z39km0ps31873pp4dqh:Z000000000001:"_s;
        QTest::newRow("markup e-mail") << markupEmail << u"0A1B2C3D"_s << markupEmail << key + u"0A1B2C3D"_s;
        QTest::newRow("markup credential") << u"curator@example.org"_s << u"<script>alert(1)</script><b>AB</b>"_s
                                           << u"curator@example.org"_s << key + u"<script>alert(1)</script><b>AB</b>"_s;
        QTest::newRow("both, with Cyrillic and a right-to-left mark")
            << u"<i>куратор</i>@\u202Eпример.рф"_s << u"<img src=x onerror=alert(1)>\u202EЖ"_s
            << u"<i>куратор</i>@?пример.рф"_s << key + u"<img src=x onerror=alert(1)>?Ж"_s;
    }
    void profileOfMarkup()
    {
        QFETCH(QString, email);
        QFETCH(QString, credential);
        QFETCH(QString, linkedEmail);
        QFETCH(QString, request);
        QTemporaryDir dir;
        QVERIFY(writeIni(dir.path(), "[site]\nbase=http://127.0.0.1:9\n[profile]\nlevel=2\ncurator_email=" +
                                         email.toUtf8() + "\ncredential=" + credential.toUtf8() + "\n"));
        Settings settings = Settings::load(dir.path());
        QCOMPARE(settings.profile.Curator_EMail, email);
        settings.profile.Credential = credential;

        RecordingShell shell;
        ScriptedDialogs dialogs;
        {
            HelpWindow help(settings.profile, nullptr);
            help.show();
            QVERIFY(QTest::qWaitForWindowExposed(&help));
            QCOMPARE(part<QLineEdit>(help, u"Text1")->text(), email);
            for (QLabel *l : help.findChildren<QLabel *>())
                QVERIFY2(!l->text().contains(email) && !l->text().contains(credential), qPrintable(l->text()));
            QTest::mouseClick(part<ClickableLabel>(help, u"Label4"), Qt::LeftButton);
            QCOMPARE(shell.opened,
                     QStringList{u"mailto: "_s + linkedEmail + u"?Subject=По поводу Zarnet (Vesko версия)"_s});
        }

        NewPageWindow pages(settings, nullptr);
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        auto *purse = part<QLineEdit>(pages, u"Text1");
        purse->setFocus();
        QTest::keyClick(purse, Qt::Key_A, Qt::ControlModifier);
        paste(purse, u"Z000000000001"_s);
        QTest::mouseClick(part<QPushButton>(pages, u"Command1"), Qt::LeftButton);
        QCOMPARE(shell.opened.size(), 2);
        const QString address = shell.opened.at(1);
        const QString path = u"http://127.0.0.1:9/new_page_prog.php?s="_s;
        QCOMPARE(decodeRequestParameter(requestParameter(address, path)), request);
        QCOMPARE(part<QPlainTextEdit>(pages, u"Text_Url")->toPlainText(), address);
        for (const QString &t : shownTexts(pages))
            QVERIFY2(!t.contains(credential), qPrintable(t));
        QVERIFY(dialogs.calls.isEmpty());
    }
};

VESKO_WIDGET_TEST_MAIN(TestHostileInput)
#include "test_hostile_input.moc"
