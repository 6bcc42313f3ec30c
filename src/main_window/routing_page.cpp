#include "main_window/routing_page.h"

#include "platform/open_link.h"

RoutingPage::RoutingPage(QObject *parent) : QWebEnginePage(parent) {}

bool RoutingPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto" || scheme == u"wmk") {
        Open_Link(url.toString());
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
