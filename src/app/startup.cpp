#include "app/startup.h"

#include "shared/version.h"
#include "widgets/accessibility.h"
#include "widgets/look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

#include <unistd.h>

namespace Startup {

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

void prepareProcess()
{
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
