#include "codec/codec.h"
#include "controls.h"
#include "files.h"
#include "help/help_window.h"
#include "keys.h"
#include "network/ledger.h"
#include "network/ledger_file.h"
#include "network/web_window.h"
#include "pages/new_page_window.h"
#include "recorders.h"
#include "shared/settings.h"
#include "widget_test_main.h"
#include "widgets/clickable_label.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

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

struct FileDigest {
    qint64 size = 0;
    QByteArray sha256;
};

FileDigest digestOf(const QString &path)
{
    const QByteArray sha256 = sha256Of(path);
    return sha256.isNull() ? FileDigest{} : FileDigest{QFileInfo(path).size(), sha256};
}

// Writes web.dat of at least `size` bytes a piece at a time, so that the test itself never holds it:
// `entries` canonical lines, then either more of them or, with `binaryRest`, an unclosed quote and random
// bytes without another one, which Load keeps aside whole.
FileDigest writeLargeFile(const QString &path, int entries, bool binaryRest, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 written = 0;
    const auto put = [&](const QByteArray &piece) {
        hash.addData(piece);
        written += piece.size();
        return f.write(piece) == piece.size();
    };
    QByteArray chunk;
    qint64 i = 0;
    const auto line = [&] {
        chunk += '"' + QByteArray::number(100000000000 + i) + "\"," + QByteArray::number(i % 4 + 1) + "\r\n";
        ++i;
    };
    while (i < entries)
        line();
    if (binaryRest) {
        chunk += '"';
        QByteArray noise(1 << 20, Qt::Uninitialized);
        QRandomGenerator random(7);
        random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        noise.replace('"', 'q');
        if (!put(chunk))
            return {};
        while (written < size)
            if (!put(noise))
                return {};
    } else {
        while (written + chunk.size() < size) {
            line();
            if (chunk.size() >= (1 << 20)) {
                if (!put(chunk))
                    return {};
                chunk.clear();
            }
        }
        if (!put(chunk))
            return {};
    }
    return {written, hash.result()};
}

} // namespace

class TestHostileInput : public QObject {
    Q_OBJECT
private slots:
    // A web.dat of 100 MB is more than any ledger: "Моя сеть" does not open, says so once, keeps the ledger
    // in memory as it was, and leaves the file byte for byte, without ever reading it into memory.
    void hundredMegabyteLedger_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("binaryRest");
        QTest::newRow("5 million entries") << 0 << false;
        QTest::newRow("ten entries, then binary bytes") << 10 << true;
    }
    void hundredMegabyteLedger()
    {
        QFETCH(int, entries);
        QFETCH(bool, binaryRest);
        QTemporaryDir dir;
        const QString path = LedgerFile::path(dir.path());
        const FileDigest before = writeLargeFile(path, entries, binaryRest, 100 << 20);
        QVERIFY(before.size >= 100 << 20);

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
        const FileDigest after = digestOf(path);
        QCOMPARE(after.size, before.size);
        QCOMPARE(after.sha256.toHex(), before.sha256.toHex());
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{u"web.dat"_s});
    }

    // A vesko.ini whose e-mail and credential are markup: the help window shows the e-mail as the very
    // text of the file and hands it on unchanged; the credential appears in no window and leaves only in
    // the hex form of the request.
    void profileOfMarkup_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("credential");
        QTest::addColumn<QString>("linkedEmail"); // as Windows-1251 carries it to the shell
        const QString markupEmail = u"<b>curator</b>@<a href=http://127.0.0.1:9/>x</a><img src=x>"_s;
        QTest::newRow("markup e-mail") << markupEmail << u"0A1B2C3D"_s << markupEmail;
        QTest::newRow("markup credential")
            << u"curator@example.org"_s << u"<script>alert(1)</script><b>AB</b>"_s << u"curator@example.org"_s;
        QTest::newRow("both, with Cyrillic and a right-to-left mark")
            << u"<i>куратор</i>@\u202Eпример.рф"_s << u"<img src=x onerror=alert(1)>\u202EЖ"_s
            << u"<i>куратор</i>@?пример.рф"_s;
    }
    void profileOfMarkup()
    {
        QFETCH(QString, email);
        QFETCH(QString, credential);
        QFETCH(QString, linkedEmail);
        QTemporaryDir dir;
        QVERIFY(writeIni(dir.path(), "[site]\nbase=http://127.0.0.1:9\n[profile]\nlevel=2\ncurator_email=" +
                                         email.toUtf8() + "\ncredential=" + credential.toUtf8() + "\n"));
        const Settings settings = Settings::load(dir.path());
        QCOMPARE(settings.profile.Curator_EMail, email);
        QCOMPARE(settings.profile.Credential, credential);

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
        const QString address = u"http://127.0.0.1:9/new_page_prog.php?s="_s +
                                Hex_Code(Settings::defaultCreatePrefix() + u"Z000000000001:"_s + credential);
        QCOMPARE(shell.opened.size(), 2);
        QCOMPARE(shell.opened.at(1), address);
        QCOMPARE(part<QPlainTextEdit>(pages, u"Text_Url")->toPlainText(), address);
        for (const QString &t : shownTexts(pages))
            QVERIFY2(!t.contains(credential), qPrintable(t));
        QVERIFY(dialogs.calls.isEmpty());
    }
};

VESKO_WIDGET_TEST_MAIN(TestHostileInput)
#include "test_hostile_input.moc"
