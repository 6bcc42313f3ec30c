#include "main_window/routing_page.h"

#include "platform/open_link.h"

#include <QWebEngineSettings>

RoutingPage::RoutingPage(QObject *parent) : QWebEnginePage(parent)
{
    // None of the program's pages needs a script.
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

bool RoutingPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto" || scheme == u"wmk") {
        Open_Link(url.toString());
        return false;
    }
    // A local file is shown only when the program asks for it, or again from the view's own history (Back,
    // Forward, Reload): a page's link, refresh or frame that leads to one (a folder listing, another local
    // file) goes nowhere.
    if (url.isLocalFile() && type != NavigationTypeTyped && type != NavigationTypeBackForward &&
        type != NavigationTypeReload)
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
