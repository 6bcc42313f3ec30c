#include "app/startup.h"

#include "shared/look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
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
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setApplicationName(QStringLiteral("zarnet-vesko"));
    QCoreApplication::setOrganizationName(QStringLiteral("Zarnet"));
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
    QApplication::setFont(Look::defaultFont());
    QApplication::setWindowIcon(Look::programIcon());
}

} // namespace Startup
