#include "app/command_line.h"
#include "app/engine_arguments.h"
#include "app/session_watcher.h"
#include "app/signal_watcher.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "main_window/main_window.h"
#include "platform/program_folder.h"
#include "shared/settings.h"
#include "widgets/dialogs.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // --help, --version and a wrong command line are answered before anything needs a display.
    const CommandLine::Request request = CommandLine::parse(CommandLine::fromArgv(argc, argv));
    if (request.action != CommandLine::Request::Action::Run)
        return CommandLine::answer(request);

    const auto drawing = request.gpu ? Startup::Drawing::Gpu : Startup::Drawing::Software;
    Startup::prepareProcess(drawing);
    if (!Startup::hasDisplay()) {
        std::fprintf(stderr, "%s\n", Startup::noDisplayMessage().toLocal8Bit().constData());
        return 1;
    }
    EngineArguments arguments(argc, argv, drawing);
    QApplication app(arguments.count(), arguments.values());
    Startup::prepareApplication(app);

    const QString folder = ProgramFolder::resolve(request.folder, QCoreApplication::applicationDirPath());
    SingleInstance instance(folder);
    switch (instance.start(request.profile ? SingleInstance::Request::Profile : SingleInstance::Request::Raise)) {
    case SingleInstance::Outcome::First: break;
    case SingleInstance::Outcome::Activated: return 0;
    case SingleInstance::Outcome::NoAnswer:
    case SingleInstance::Outcome::LockInTheWay: Dialogs::current().error(nullptr, instance.refusal()); return 1;
    }
    auto window = std::make_unique<MainWindow>(Settings::load(folder, request.site), folder);
    QObject::connect(&instance, &SingleInstance::raiseRequested, window.get(), &MainWindow::bringToFront);
    QObject::connect(&instance, &SingleInstance::profileRequested, window.get(), &MainWindow::openProfile,
                     Qt::QueuedConnection);
    SignalWatcher endSignals;
    QObject::connect(&endSignals, &SignalWatcher::endRequested, window.get(), &MainWindow::endSession);
    SessionWatcher session([&w = *window](const std::function<bool()> &mayAsk) { return w.commitData(mayAsk); });
    QObject::connect(&session, &SessionWatcher::endRequested, window.get(), &MainWindow::endSession);
    window->start();
    if (request.profile)
        QMetaObject::invokeMethod(window.get(), &MainWindow::openProfile, Qt::QueuedConnection);
    const int rc = app.exec();
    window.reset(); // the web views go before the application does
    return rc;
}
