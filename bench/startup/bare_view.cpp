// What the same result costs a program that does nothing about it: the untuned web view of the stack, with
// the engine's default flags and drawing, showing the same page file, and the news line fetched the plainest
// way one second after the start and shown in a label.
//   bare_view PAGE SITE
// It runs until it is ended (SIGTERM, as the program).
#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerm(int)
{
    const char c = 1;
    (void)!write(g_signalPipe[0], &c, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    // SIGTERM leaves the event loop, so that the engine ends as it does in the program.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier ended(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&ended, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onTerm);

    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    auto *news = new QLabel(QStringLiteral("Загрузка..."));
    auto *view = new QWebEngineView;
    view->setFixedSize(577, 201);
    layout->addWidget(news);
    layout->addWidget(view);

    QNetworkAccessManager network;
    const QUrl site(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/news.txt"));
    QTimer::singleShot(1000, &app, [&] {
        QNetworkReply *reply = network.get(QNetworkRequest(site));
        QObject::connect(reply, &QNetworkReply::finished, news, [reply, news] {
            news->setText(QString::fromUtf8(reply->readAll()).section(u';', 0, 0).mid(2));
            reply->deleteLater();
        });
    });
    view->load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    window->show();
    const int rc = app.exec();
    window.reset();
    return rc;
}
