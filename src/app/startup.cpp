#include "app/startup.h"

#include "shared/version.h"
#include "widgets/accessibility.h"
#include "widgets/look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTranslator>

#include <unistd.h>

#include <utility>

namespace Startup {

namespace {

constexpr char kGlIntegration[] = "QT_XCB_GL_INTEGRATION";
bool g_glIntegrationSet = false;
QtMessageHandler g_nextHandler = nullptr;

// In software drawing the X11 platform and the web engine say, once each, that there is no OpenGL, which is
// what was asked for. Both come in the default category, where every other warning stays.
void dropNoOpenGlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The engine's ends in a line break.
    const QStringView text = QStringView(message).trimmed();
    if (type == QtWarningMsg &&
        (text == u"QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled" ||
         text == u"No suitable graphics backend found"))
        return;
    g_nextHandler(type, context, message);
}

void prepareSoftwareDrawing()
{
    // Qt Quick draws the web views in software, and Chromium rasterises in software too (--disable-gpu, see
    // EngineArguments). Without OpenGL in use, the X11 platform need not load it either: that keeps Mesa's
    // software renderer (LLVM) out of the process. A choice of the participant's own stays.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (!qEnvironmentVariableIsSet(kGlIntegration)) {
        qputenv(kGlIntegration, "none");
        g_glIntegrationSet = true;
    }
    g_nextHandler = qInstallMessageHandler(dropNoOpenGlWarnings);
}

} // namespace

bool sandboxMustBeOff(unsigned effectiveUserId)
{
    return effectiveUserId == 0;
}

bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

QString noDisplayMessage()
{
    return QStringLiteral("zarnet-vesko: нет графического дисплея (не заданы DISPLAY и WAYLAND_DISPLAY); "
                          "запустите программу в графическом сеансе.");
}

void prepareProcess(Drawing drawing)
{
    if (drawing == Drawing::Software)
        prepareSoftwareDrawing();
    if (sandboxMustBeOff(geteuid()))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine's informational lines (its settings at every start, the sandbox note) stay off the terminal;
    // warnings stay. QT_LOGGING_RULES in the environment is applied after these rules and still wins.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\ndefault.info=false"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The level page reaches a screen reader: the engine builds the page's accessibility tree once Qt's
    // accessibility is active (an assistive technology asked for it), and costs nothing until then.
    qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    QCoreApplication::setApplicationName(QStringLiteral("zarnet-vesko"));
    QCoreApplication::setApplicationVersion(Version::text());
    QCoreApplication::setOrganizationName(QStringLiteral("Zarnet"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zarnet-vesko")); // the menu entry, for the window list
}

void prepareApplication(QApplication &app)
{
    // The X11 platform has read it by now (the shared OpenGL context is made with the application); the
    // programs started from here, the browser that opens a link among them, get the desktop's own.
    if (std::exchange(g_glIntegrationSet, false))
        qunsetenv(kGlIntegration);
    // Qt's own texts in Russian: the standard buttons, and the web view's menus and messages.
    for (const QString &catalogue : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), catalogue, QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    Accessibility::install();
    QApplication::setFont(Look::defaultFont());
    QApplication::setWindowIcon(Look::programIcon());
}

} // namespace Startup
