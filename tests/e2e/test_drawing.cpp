// The level pages look the same drawn in software, as the program draws by default, and through OpenGL
// (--gpu): every level as the real program shows it on an X server of its own, once each way at the same
// time, pixel for pixel as the X server holds them. The default way loads no OpenGL driver, and the engine
// processes it starts get the desktop's environment, without what the program set for itself.
#include "files.h"
#include "process_memory.h"
#include "program_process.h"
#include "xdotool.h"
#include "xvfb.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = QStringLiteral(VESKO_PROGRAM);
const QString kGrab = QStringLiteral(VESKO_WINDOW_GRAB);
// The level view's place in the main window, as designed: left 120, top 1920, 8655 by 3015 twips.
const QRect kLevelView(8, 128, 577, 201);
constexpr int kLevels = 5;

// The real program on a display of its own, and a client of that display that grabs what it shows.
class Shown {
public:
    explicit Shown(const QStringList &arguments) : m_arguments(arguments) {}
    ~Shown()
    {
        m_grab.closeWriteChannel();
        m_grab.waitForFinished(5000);
        m_program.terminate();
        if (!m_program.waitForFinished(20000))
            m_program.kill();
        m_program.waitForFinished(5000);
    }

    QString start()
    {
        if (m_x.display().isEmpty())
            return u"Xvfb did not start"_s;
        // A profile of its own, so that the first start's profile window stays away from the page.
        if (!writeIni(m_folder.path(), {}))
            return u"vesko.ini could not be written"_s;
        QProcessEnvironment env = programEnvironment(m_home.path());
        m_x.showOn(env);
        env.remove(u"SESSION_MANAGER"_s);
        env.remove(u"QTWEBENGINE_CHROMIUM_FLAGS"_s); // the engine as a participant's desktop starts it
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(kProgram, QStringList{u"--folder"_s, m_folder.path(), u"--site"_s, u"http://127.0.0.1:9"_s} +
                                      m_arguments);
        m_grab.setProcessEnvironment(env);
        m_grab.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_grab.start(kGrab);
        if (!m_program.waitForStarted() || !m_grab.waitForStarted())
            return u"the program or the grabber did not start"_s;
        m_window = Xdotool::window(u"^Zarnet Vesko - "_s, m_x.display());
        if (m_window.isEmpty())
            return u"no main window was shown"_s;
        // The pointer away from the page, so that no link is under it; the keys go to the window all the same.
        if (Xdotool::run({u"mousemove"_s, u"0"_s, u"0"_s}, m_x.display()).isNull() ||
            Xdotool::run({u"windowfocus"_s, u"--sync"_s, m_window}, m_x.display()).isNull())
            return u"the pointer or the keyboard focus could not be moved"_s;
        return {};
    }

    QImage levelView()
    {
        const QString file = m_shots.filePath(u"shot.png"_s);
        QFile::remove(file);
        const QByteArray line = QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                                    .arg(m_window)
                                    .arg(kLevelView.x())
                                    .arg(kLevelView.y())
                                    .arg(kLevelView.width())
                                    .arg(kLevelView.height())
                                    .arg(file)
                                    .toLocal8Bit();
        m_grab.write(line);
        while (!m_grab.canReadLine())
            if (!m_grab.waitForReadyRead(10000))
                return {};
        if (m_grab.readLine().trimmed() != "ok")
            return {};
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    bool nextLevel() { return Xdotool::key(u"ctrl+Tab"_s, m_x.display()); }

    qint64 pid() const { return m_program.processId(); }

private:
    QStringList m_arguments;
    Xvfb m_x;
    QTemporaryDir m_home, m_folder, m_shots;
    QProcess m_program, m_grab;
    QString m_window;
};

bool uniform(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

class TestDrawing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!Xvfb::available() || !Xdotool::available())
            QSKIP("needs Xvfb and xdotool (Debian xvfb, xdotool)");
    }

    void everyLevelLooksTheSameInSoftwareAndThroughOpenGl()
    {
        Shown software({}), gpu({u"--gpu"_s});
        for (Shown *shown : {&software, &gpu}) {
            const QString problem = shown->start();
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QImage previous;
        for (int level = 0; level < kLevels; ++level) {
            if (level > 0)
                QVERIFY(software.nextLevel() && gpu.nextLevel());
            // Each side until it holds still on a drawn page other than the last level's, and both agree.
            std::array<QImage, 2> last, now;
            const auto settled = [&] {
                last = now;
                now = {software.levelView(), gpu.levelView()};
                for (int i = 0; i < 2; ++i) {
                    if (now[i].isNull() || now[i] != last[i] || uniform(now[i]) || now[i] == previous)
                        return false;
                }
                return now[0] == now[1];
            };
            if (!QTest::qWaitFor(settled, 15000)) {
                const QString kept = QDir::temp().filePath(u"test_drawing-level%1-%2.png"_s.arg(level));
                now[0].save(kept.arg(u"software"_s));
                now[1].save(kept.arg(u"gpu"_s));
                QFAIL(qPrintable(u"level %1: the two differ in %2 of %3 pixels (%4)"_s.arg(level)
                                     .arg(differingPixels(now[0], now[1]))
                                     .arg(kLevelView.width() * kLevelView.height())
                                     .arg(kept.arg(u"software|gpu"_s))));
            }
            previous = now[0];
        }

        // OpenGL's driver is in the --gpu program alone.
        QVERIFY(!readFile(u"/proc/%1/maps"_s.arg(software.pid())).contains("_dri.so"));
        QVERIFY(readFile(u"/proc/%1/maps"_s.arg(gpu.pid())).contains("_dri.so"));
        const QList<qint64> engine = childProcesses(software.pid());
        QVERIFY(!engine.isEmpty());
        for (const qint64 pid : engine)
            QVERIFY(!readFile(u"/proc/%1/environ"_s.arg(pid)).contains("QT_XCB_GL_INTEGRATION="));
    }
};

QTEST_GUILESS_MAIN(TestDrawing)
#include "test_drawing.moc"
