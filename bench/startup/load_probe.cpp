// Preloaded into the program and into the bare view alike (LD_PRELOAD), so that both are seen the same way
// from outside without a line of measuring code in either. It writes, to the file descriptor named by
// VESKO_PROBE_FD, with the CLOCK_MONOTONIC time in milliseconds:
//   "page_loaded MS" at the first successful loadFinished of the first page that load() is called on;
//   "news_shown MS" when a label first gets a text holding VESKO_PROBE_NEWS (UTF-8).
// It takes itself out of the environment at once, so the web engine's processes never load it.
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int g_fd = -1;
QString *g_news = nullptr;
bool g_pageSeen = false;
bool g_newsSeen = false;

double monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void report(const char *what)
{
    if (g_fd < 0)
        return;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%s %.3f\n", what, monotonicMs());
    if (n > 0)
        (void)!write(g_fd, line, size_t(n));
}

__attribute__((constructor)) void probeStart()
{
    unsetenv("LD_PRELOAD");
    if (const char *fd = getenv("VESKO_PROBE_FD")) {
        g_fd = atoi(fd);
        fcntl(g_fd, F_SETFD, FD_CLOEXEC); // the engine's processes do not inherit it
    }
    if (const char *news = getenv("VESKO_PROBE_NEWS"))
        g_news = new QString(QString::fromUtf8(news));
    unsetenv("VESKO_PROBE_FD");
    unsetenv("VESKO_PROBE_NEWS");
}

template <typename Function> Function next(const char *symbol)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

} // namespace

void QWebEnginePage::load(const QUrl &url)
{
    using Load = void (*)(QWebEnginePage *, const QUrl &);
    static const Load real = next<Load>("_ZN14QWebEnginePage4loadERK4QUrl");
    if (!g_pageSeen) {
        g_pageSeen = true;
        // Later loads of the same page (the program loads its page more than once at start) are watched too:
        // the first one that finishes well is the page shown.
        QObject::connect(this, &QWebEnginePage::loadFinished, this, [](bool ok) {
            static bool reported = false;
            if (ok && !reported) {
                reported = true;
                report("page_loaded");
            }
        });
    }
    real(this, url);
}

void QLabel::setText(const QString &text)
{
    using SetText = void (*)(QLabel *, const QString &);
    static const SetText real = next<SetText>("_ZN6QLabel7setTextERK7QString");
    real(this, text);
    if (!g_newsSeen && g_news && !g_news->isEmpty() && text.contains(*g_news)) {
        g_newsSeen = true;
        report("news_shown");
    }
}
