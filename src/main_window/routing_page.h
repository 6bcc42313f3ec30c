#pragma once

#include <QWebEnginePage>

// The level page's web page. The pages are plain documents: no scripts run, and a page reaches neither
// other local files nor the network on its own (a page file planted in the program folder can read
// nothing). Links the embedded browser cannot show itself (mailto:, wmk:) go through Open_Link instead of
// straight to the system.
class RoutingPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit RoutingPage(QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};
