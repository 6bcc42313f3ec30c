#include "app/main_window.h"
#include "app/signal_watcher.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "shared/dialogs.h"
#include "shared/program_folder.h"
#include "shared/settings.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char **argv)
{
    Startup::prepareProcess();
    if (!Startup::hasDisplay()) {
        std::fprintf(stderr, "%s\n", Startup::noDisplayMessage().toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    Startup::prepareApplication(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zarnet Vesko"));
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("folder"), QStringLiteral("Папка программы."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption siteOption(QStringLiteral("site"), QStringLiteral("Адрес сайта проекта."),
                                        QStringLiteral("URL"));
    parser.addOptions({folderOption, siteOption});
    parser.process(app);
    const QString site = parser.value(siteOption);
    if (!site.isEmpty() && Settings::siteAddress(site).isNull()) {
        std::fprintf(stderr, "%s\n", Settings::siteOptionRefused().toLocal8Bit().constData());
        return 2;
    }

    const QString folder =
        ProgramFolder::resolve(parser.value(folderOption), QCoreApplication::applicationDirPath());
    SingleInstance instance(folder);
    switch (instance.start()) {
    case SingleInstance::Outcome::First:
        break;
    case SingleInstance::Outcome::Activated:
        return 0;
    case SingleInstance::Outcome::NoAnswer:
        Dialogs::current().error(nullptr, QStringLiteral("Программа уже запущена из этой папки"));
        return 1;
    }
    auto window = std::make_unique<MainWindow>(Settings::load(folder, site), folder);
    QObject::connect(&instance, &SingleInstance::activationRequested, window.get(), &MainWindow::bringToFront);
    SignalWatcher endSignals;
    QObject::connect(&endSignals, &SignalWatcher::endRequested, window.get(), &MainWindow::endSession);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(), &MainWindow::endSession);
    window->start();
    const int rc = app.exec();
    window.reset(); // the web views go before the application does
    return rc;
}
