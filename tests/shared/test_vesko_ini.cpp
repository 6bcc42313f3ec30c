// vesko.ini as the program reads it at start and as the profile window writes it.
#include "files.h"
#include "shared/settings.h"
#include "shared/vesko_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString kMend = u" Исправить её можно в окне «Профиль участника» (правый щелчок по окну программы)."_s;
const QString kBaseTold = u"Неверная настройка base в разделе [site] файла vesko.ini: нужен адрес вида https://сайт "
                          u"без имени пользователя, запроса и фрагмента. Используется адрес https://zarnet.example."_s +
                          kMend;
const QString kLevelTold = u"Неверная настройка level в разделе [profile] файла vesko.ini: нужен уровень от 0 до 4. "
                           u"Программа работает без профиля участника."_s +
                           kMend;
const QString kEmailTold = u"Неверная настройка curator_email в разделе [profile] файла vesko.ini: нужен один адрес "
                           u"e-mail: один знак «@», без пробелов, запятых и точек с запятой. Адрес куратора не "
                           u"показывается."_s +
                           kMend;
const QString kCredentialTold = u"Неверная настройка credential в разделе [profile] файла vesko.ini: идентификатор "
                                u"состоит только из цифр и заглавных латинских букв A–F. Запросы сайту "
                                u"отправляются без него."_s +
                                kMend;
const QString kDefault = u"https://zarnet.example"_s;

// What the reader kept of the file, as "section/key=value" lines in order.
QStringList stored(const VeskoIni::Values &values)
{
    QStringList out;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.append(it.key() + u'=' + it.value());
    std::sort(out.begin(), out.end());
    return out;
}

// The four keys the profile window edits, with their new values.
QList<VeskoIni::Edit> profileEdits(const QString &base, const QString &level, const QString &email,
                                   const QString &credential)
{
    return {{u"site"_s, u"base"_s, base},
            {u"profile"_s, u"level"_s, level},
            {u"profile"_s, u"curator_email"_s, email},
            {u"profile"_s, u"credential"_s, credential}};
}

// A umask that would leave the file readable by everyone, for the length of one case.
class OpenUmask {
public:
    OpenUmask() : m_old(::umask(0)) {}
    ~OpenUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

class TestVeskoIni : public QObject {
    Q_OBJECT
private slots:
    // The file as it stands: a value is its line's text after "=", nothing in it is a list, comment or
    // escape; the last of a key twice counts; what is refused is told once and read as not there.
    void reader_data()
    {
        QTest::addColumn<QByteArray>("ini"); // null: no file
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("level"); // -1: no profile
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("credential");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("createPrefix");

        const QString create = u"nokvn4olr1dh8z39km0ps31873pp4dqh:"_s;
        const QStringList none;
        const QStringList full = {u"profile/credential=0A1B"_s, u"profile/curator_email=c@example.org"_s,
                                  u"profile/level=2"_s, u"site/base=https://s.example"_s};
        QTest::newRow("no file") << QByteArray() << kDefault << -1 << ""
                                 << "" << none << none << create;
        QTest::newRow("LF") << QByteArray("[site]\nbase=https://s.example\n[profile]\nlevel=2\n"
                                          "curator_email=c@example.org\ncredential=0A1B\n")
                            << "https://s.example" << 2 << "c@example.org"
                            << "0A1B" << none << full << create;
        QTest::newRow("byte-order mark and CR LF")
            << QByteArray("\xEF\xBB\xBF[site]\r\nbase=https://s.example\r\n[profile]\r\nlevel=2\r\n"
                          "curator_email=c@example.org\r\ncredential=0A1B\r\n")
            << "https://s.example" << 2 << "c@example.org"
            << "0A1B" << none << full << create;
        QTest::newRow("no line end at the end")
            << QByteArray("[site]\nbase=https://s.example\n[profile]\nlevel=2\ncurator_email=c@example.org\n"
                          "credential=0A1B")
            << "https://s.example" << 2 << "c@example.org"
            << "0A1B" << none << full << create;
        QTest::newRow("blanks and quotes around")
            << QByteArray("[site]\n  base =  \"https://s.example\"  \n[ profile ]\nlevel = \"2\"\n"
                          "curator_email=\"c@example.org\"\n\tcredential\t=\t0A1B\t\n")
            << "https://s.example" << 2 << "c@example.org"
            << "0A1B" << none << full << create;
        QTest::newRow("one quote is part of the value")
            << QByteArray("[profile]\nlevel=1\ncurator_email=\"c@example.org\ncredential=\"\"\n") << kDefault << 1
            << "\"c@example.org"
            << "" << none
            << QStringList{u"profile/credential="_s, u"profile/curator_email=\"c@example.org"_s, u"profile/level=1"_s}
            << create;
        QTest::newRow("\",\" in the e-mail: one text, refused")
            << QByteArray("[profile]\nlevel=1\ncurator_email=Ivan <ivan@example.org>, backup@example.org\n") << kDefault
            << 1 << ""
            << "" << QStringList{kEmailTold}
            << QStringList{u"profile/curator_email=Ivan <ivan@example.org>, backup@example.org"_s, u"profile/level=1"_s}
            << create;
        QTest::newRow("\";\" in the e-mail: no comment, refused")
            << QByteArray("[profile]\nlevel=1\ncurator_email=ivan@example.org;backup@example.org\n") << kDefault << 1
            << ""
            << "" << QStringList{kEmailTold}
            << QStringList{u"profile/curator_email=ivan@example.org;backup@example.org"_s, u"profile/level=1"_s}
            << create;
        QTest::newRow("\"#\" and \"\\\" in values")
            << QByteArray(
                   "[site]\ncreate_prefix=abc#def;g\\h\n[profile]\nlevel=3\ncurator_email=ivan#1\\@example.org\n")
            << kDefault << 3 << "ivan#1\\@example.org"
            << "" << none
            << QStringList{u"profile/curator_email=ivan#1\\@example.org"_s, u"profile/level=3"_s,
                           u"site/create_prefix=abc#def;g\\h"_s}
            << "abc#def;g\\h";
        QTest::newRow("\",\" and \";\" in the site")
            << QByteArray("[site]\nbase=https://other.host,https://s.example\n[profile]\nlevel=0\n") << kDefault << 0
            << ""
            << "" << QStringList{kBaseTold}
            << QStringList{u"profile/level=0"_s, u"site/base=https://other.host,https://s.example"_s} << create;
        QTest::newRow("a key twice: the last counts")
            << QByteArray("[site]\nbase=https://first.example\nbase=https://last.example\n[profile]\nlevel=4\n"
                          "credential=AA\nlevel=1\ncredential=BB\n")
            << "https://last.example" << 1 << ""
            << "BB" << none
            << QStringList{u"profile/credential=BB"_s, u"profile/level=1"_s, u"site/base=https://last.example"_s}
            << create;
        QTest::newRow("a section twice")
            << QByteArray("[profile]\nlevel=4\n[site]\nbase=https://s.example\n[profile]\ncredential=CC\n")
            << "https://s.example" << 4 << ""
            << "CC" << none
            << QStringList{u"profile/credential=CC"_s, u"profile/level=4"_s, u"site/base=https://s.example"_s}
            << create;
        QTest::newRow("empty values") << QByteArray("[profile]\nlevel=2\ncurator_email=\ncredential=\n") << kDefault
                                      << 2 << ""
                                      << "" << none
                                      << QStringList{u"profile/credential="_s, u"profile/curator_email="_s,
                                                     u"profile/level=2"_s}
                                      << create;
        QTest::newRow("an empty site and level")
            << QByteArray("[site]\nbase=\n[profile]\nlevel=\ncredential=0A\n") << kDefault << -1 << ""
            << "" << QStringList{kBaseTold, kLevelTold}
            << QStringList{u"profile/credential=0A"_s, u"profile/level="_s, u"site/base="_s} << create;
        QTest::newRow("unknown sections, comments, keys before any section")
            << QByteArray("level=4\n[Site]\nbase=https://other.example\n[other]\nbase=https://other.example\n"
                          "level=3\n[profile]\n; level=4\n# credential=FF\nlevel=2\nnote=x\n")
            << kDefault << 2 << ""
            << "" << none
            << QStringList{u"other/base=https://other.example"_s, u"other/level=3"_s,
                           u"Site/base=https://other.example"_s, u"profile/level=2"_s, u"profile/note=x"_s}
            << create;
        QTest::newRow("a refused value of each key")
            << QByteArray("[site]\nbase=ftp://s.example\n[profile]\nlevel=5\ncurator_email=a@b@example.org\n"
                          "credential=0a1b\n")
            << kDefault << -1 << ""
            << "" << QStringList{kBaseTold, kLevelTold, kEmailTold, kCredentialTold}
            << QStringList{u"profile/credential=0a1b"_s, u"profile/curator_email=a@b@example.org"_s,
                           u"profile/level=5"_s, u"site/base=ftp://s.example"_s}
            << create;
        QTest::newRow("a refused e-mail and credential keep the level")
            << QByteArray("[profile]\nlevel=3\ncurator_email=c@\ncredential=0A 1B\n") << kDefault << 3 << ""
            << "" << QStringList{kEmailTold, kCredentialTold}
            << QStringList{u"profile/credential=0A 1B"_s, u"profile/curator_email=c@"_s, u"profile/level=3"_s}
            << create;
    }
    void reader()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, site);
        QFETCH(int, level);
        QFETCH(QString, email);
        QFETCH(QString, credential);
        QFETCH(QStringList, problems);
        QFETCH(QStringList, stored);
        QFETCH(QString, createPrefix);
        QTemporaryDir dir;
        if (!ini.isNull())
            QVERIFY(writeIni(dir.path(), ini));
        const Settings s = Settings::load(dir.path());
        QCOMPARE(s.siteBase, site);
        QCOMPARE(s.profile.available, level >= 0);
        QCOMPARE(s.profile.Current_Level, std::max(level, 0));
        QCOMPARE(s.profile.Curator_EMail, email);
        QCOMPARE(s.profile.Credential, credential);
        QCOMPARE(s.problems, problems);
        std::sort(stored.begin(), stored.end());
        QCOMPARE(::stored(s.file), stored);
        QCOMPARE(s.createPrefix, createPrefix);
        QCOMPARE(s.offerProfile, ini.isNull());
    }

    // The profile window's edits, against the exact bytes of the file before and after: only the lines of
    // its keys change, every other byte stays.
    void writer_data()
    {
        QTest::addColumn<QByteArray>("before");  // null: no file
        QTest::addColumn<QStringList>("values"); // base, level, curator_email, credential
        QTest::addColumn<QByteArray>("after");

        const QStringList mine = {u"https://s.example"_s, u"2"_s, u"c@example.org"_s, u"0A1B"_s};
        QTest::newRow("no file") << QByteArray() << mine
                                 << QByteArray("[site]\nbase=https://s.example\n[profile]\nlevel=2\n"
                                               "curator_email=c@example.org\ncredential=0A1B\n");
        QTest::newRow("an empty file") << QByteArray("") << mine
                                       << QByteArray("[site]\nbase=https://s.example\n[profile]\nlevel=2\n"
                                                     "curator_email=c@example.org\ncredential=0A1B\n");
        QTest::newRow("the level alone changes; comments and unknown keys stay")
            << QByteArray("# my settings\n[site]\nbase = https://s.example ; not a comment\ncreate_prefix=k:\n\n"
                          "[profile]\n; level of mine\nlevel=1\ncurator_email=c@example.org\ncredential=0A1B\n"
                          "extra=kept\n[other]\nx=1\n")
            << QStringList{u"https://s.example ; not a comment"_s, u"3"_s, u"c@example.org"_s, u"0A1B"_s}
            << QByteArray("# my settings\n[site]\nbase = https://s.example ; not a comment\ncreate_prefix=k:\n\n"
                          "[profile]\n; level of mine\nlevel=3\ncurator_email=c@example.org\ncredential=0A1B\n"
                          "extra=kept\n[other]\nx=1\n");
        QTest::newRow("byte-order mark and CR LF stay")
            << QByteArray("\xEF\xBB\xBF[site]\r\nbase=https://old.example\r\n[profile]\r\nlevel=2\r\n"
                          "curator_email=c@example.org\r\ncredential=0A1B\r\n")
            << QStringList{u"https://s.example"_s, u"2"_s, u"c@example.org"_s, u"FFFF"_s}
            << QByteArray("\xEF\xBB\xBF[site]\r\nbase=https://s.example\r\n[profile]\r\nlevel=2\r\n"
                          "curator_email=c@example.org\r\ncredential=FFFF\r\n");
        QTest::newRow("blanks, quotes and the key's spelling stay")
            << QByteArray("[site]\n  base =  \"https://old.example\"  \n[profile]\nlevel\t=\t2\t\n"
                          "curator_email= \"c@example.org\"\ncredential=0A1B\n")
            << QStringList{u"https://s.example"_s, u"4"_s, u"c@example.org"_s, u"0A1B"_s}
            << QByteArray("[site]\n  base =  \"https://s.example\"  \n[profile]\nlevel\t=\t4\t\n"
                          "curator_email= \"c@example.org\"\ncredential=0A1B\n");
        QTest::newRow("missing keys go after the last line of their section")
            << QByteArray("[profile]\nlevel=2\n\n; the site's own\n[site]\nbase=https://s.example\nnote=x\n\n") << mine
            << QByteArray("[profile]\nlevel=2\ncurator_email=c@example.org\ncredential=0A1B\n\n; the site's own\n"
                          "[site]\nbase=https://s.example\nnote=x\n\n");
        QTest::newRow("a missing section goes at the end")
            << QByteArray("; mine\n[site]\r\nbase=https://s.example") << mine
            << QByteArray("; mine\n[site]\r\nbase=https://s.example\n[profile]\nlevel=2\ncurator_email=c@example.org\n"
                          "credential=0A1B\n");
        QTest::newRow("the last line keeps having no line end")
            << QByteArray("[site]\r\nbase=https://s.example\r\n[profile]\r\nlevel=2") << mine
            << QByteArray("[site]\r\nbase=https://s.example\r\n[profile]\r\nlevel=2\r\ncurator_email=c@example.org"
                          "\r\ncredential=0A1B");
        QTest::newRow("the last line ends in a carriage return alone")
            << QByteArray("[site]\nbase=https://s.example\n[profile]\nlevel=2\r") << mine
            << QByteArray("[site]\nbase=https://s.example\n[profile]\nlevel=2\r\ncurator_email=c@example.org\n"
                          "credential=0A1B");
        QTest::newRow("a key twice: the line that counts changes")
            << QByteArray("[site]\nbase=https://first.example\nbase=https://last.example\n[profile]\nlevel=1\n"
                          "level=4\ncurator_email=c@example.org\ncredential=0A1B\n")
            << mine
            << QByteArray("[site]\nbase=https://first.example\nbase=https://s.example\n[profile]\nlevel=1\n"
                          "level=2\ncurator_email=c@example.org\ncredential=0A1B\n");
        QTest::newRow("empty values filled, refused ones replaced")
            << QByteArray("[site]\nbase=ftp://s.example\n[profile]\nlevel=9\ncurator_email=\ncredential=\n") << mine
            << QByteArray("[site]\nbase=https://s.example\n[profile]\nlevel=2\ncurator_email=c@example.org\n"
                          "credential=0A1B\n");
        QTest::newRow("a value emptied")
            << QByteArray("[site]\nbase=https://s.example\n[profile]\nlevel=2\ncurator_email=c@example.org\n"
                          "credential=0A1B\n")
            << QStringList{u"https://s.example"_s, u"2"_s, QString(), u"0A1B"_s}
            << QByteArray("[site]\nbase=https://s.example\n[profile]\nlevel=2\ncurator_email=\ncredential=0A1B\n");
        QTest::newRow("only a byte-order mark")
            << QByteArray("\xEF\xBB\xBF") << mine
            << QByteArray("\xEF\xBB\xBF[site]\nbase=https://s.example\n[profile]\nlevel=2\n"
                          "curator_email=c@example.org\ncredential=0A1B\n");
        QTest::newRow("unchanged: not a byte moves")
            << QByteArray("\xEF\xBB\xBF[site]\r\nbase = \"https://s.example\"\r\n[profile]\r\nlevel=2\r\n"
                          "curator_email=c@example.org\r\ncredential=0A1B")
            << mine
            << QByteArray("\xEF\xBB\xBF[site]\r\nbase = \"https://s.example\"\r\n[profile]\r\nlevel=2\r\n"
                          "curator_email=c@example.org\r\ncredential=0A1B");
        QTest::newRow("values the reader would trim are quoted")
            << QByteArray("[site]\nbase=https://s.example\n")
            << QStringList{u"https://s.example"_s, u"2"_s, u" c@example.org"_s, u"\"0A\""_s}
            << QByteArray("[site]\nbase=https://s.example\n[profile]\nlevel=2\ncurator_email=\" c@example.org\"\n"
                          "credential=\"\"0A\"\"\n");
    }
    void writer()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, values);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"vesko.ini"_s);
        if (!before.isNull())
            QVERIFY(writeFile(path, before));
        QCOMPARE(VeskoIni::write(dir.path(), profileEdits(values[0], values[1], values[2], values[3])),
                 VeskoIni::Written::Yes);
        QCOMPARE(readFile(path), after);
        QCOMPARE(permissionsOf(path), mode_t(0600));
        // What was written reads back as the values given.
        const VeskoIni::Values read = VeskoIni::parse(after);
        QCOMPARE(read.value(u"site/base"_s), values[0]);
        QCOMPARE(read.value(u"profile/level"_s), values[1]);
        QCOMPARE(read.value(u"profile/curator_email"_s), values[2]);
        QCOMPARE(read.value(u"profile/credential"_s), values[3]);
    }

    // The credential is in the file: it is the participant's alone, whatever the umask and whatever the
    // file's mode was.
    void theFileIsTheParticipantsAlone_data()
    {
        QTest::addColumn<int>("modeBefore"); // 0: no file
        QTest::newRow("a new file") << 0;
        QTest::newRow("a file everyone could read") << 0644;
        QTest::newRow("a file everyone could write") << 0666;
    }
    void theFileIsTheParticipantsAlone()
    {
        QFETCH(int, modeBefore);
        const OpenUmask umask;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"vesko.ini"_s);
        if (modeBefore) {
            QVERIFY(writeFile(path, "[profile]\nlevel=1\n"));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(modeBefore)), 0);
        }
        QCOMPARE(VeskoIni::write(dir.path(), profileEdits(u"https://s.example"_s, u"1"_s, {}, u"0A1B"_s)),
                 VeskoIni::Written::Yes);
        QCOMPARE(permissionsOf(path), mode_t(0600));
    }

    // What stands in the file's place is never written through unless it is a link to a file of the folder.
    void whatIsNotAFileOfTheFolderIsRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("written");
        QTest::newRow("FIFO") << u"fifo"_s << false;
        QTest::newRow("folder") << u"folder"_s << false;
        QTest::newRow("dangling link") << u"dangling"_s << false;
        QTest::newRow("link to /dev/null") << u"device"_s << false;
        QTest::newRow("link to a folder") << u"linked folder"_s << false;
        QTest::newRow("link to a file outside the folder") << u"outside"_s << false;
        QTest::newRow("link to a file in the folder") << u"inside"_s << true;
    }
    void whatIsNotAFileOfTheFolderIsRefused()
    {
        QFETCH(QString, what);
        QFETCH(bool, written);
        QTemporaryDir outside;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"vesko.ini"_s);
        const QByteArray name = QFile::encodeName(path);
        const QByteArray old = "[profile]\nlevel=1\n";
        QString target;
        if (what == u"fifo")
            QCOMPARE(mkfifo(name.constData(), 0600), 0);
        else if (what == u"folder")
            QVERIFY(QDir().mkdir(path));
        else if (what == u"dangling")
            QVERIFY(QFile::link(u"gone.ini"_s, path));
        else if (what == u"device")
            QVERIFY(QFile::link(u"/dev/null"_s, path));
        else if (what == u"linked folder")
            QVERIFY(QDir().mkdir(dir.filePath(u"sub"_s)) && QFile::link(u"sub"_s, path));
        else {
            target = what == u"outside" ? outside.filePath(u"their.ini"_s) : dir.filePath(u"real.ini"_s);
            QVERIFY(writeFile(target, old));
            QVERIFY(QFile::link(target, path));
        }
        const QList<VeskoIni::Edit> edits = profileEdits(u"https://s.example"_s, u"2"_s, {}, u"0A1B"_s);
        QCOMPARE(VeskoIni::write(dir.path(), edits), written ? VeskoIni::Written::Yes : VeskoIni::Written::NotRegular);

        // The link, FIFO or folder is still there as it was.
        const QFileInfo info(path);
        if (what == u"fifo") {
            struct stat st {};
            QCOMPARE(::lstat(name.constData(), &st), 0);
            QVERIFY(S_ISFIFO(st.st_mode));
        } else if (what == u"folder") {
            QVERIFY(info.isDir() && !info.isSymLink());
        } else {
            QVERIFY(info.isSymLink());
        }
        if (!target.isEmpty())
            QCOMPARE(readFile(target), written ? QByteArray("[profile]\nlevel=2\ncurator_email=\ncredential=0A1B\n"
                                                            "[site]\nbase=https://s.example\n")
                                               : old);
        if (what == u"dangling")
            QVERIFY(!QFileInfo::exists(dir.filePath(u"gone.ini"_s)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(u".vesko"_s), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestVeskoIni)
#include "test_vesko_ini.moc"
