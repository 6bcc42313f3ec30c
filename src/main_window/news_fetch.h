#pragma once

#include "main_window/news.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QEventLoop;
class QNetworkAccessManager;
class QUrl;
class QWebEnginePage;

// Fetches the news line of the project site and reads it: news.txt is fetched with a bounded body; a plain
// text is read as the participant's browser would show it, and any other type is handed to a hidden page,
// whose body text is what the browser would show. The wait runs a nested event loop, so the window stays
// usable meanwhile.
class NewsFetch : public QObject {
    Q_OBJECT
public:
    // More than this is no news line: such a body, or one still arriving past it (counted after it is
    // inflated), is a failed fetch.
    static constexpr qsizetype BodyLimit = 64 * 1024;

    // limit: how long the fetch waits for the site.
    NewsFetch(const QString &siteBase, std::chrono::milliseconds limit, QObject *parent = nullptr);
    ~NewsFetch() override;

    // Fetches and reads news.txt; nothing when abandon() ended the wait.
    std::optional<News> fetch();
    // The window is closing: a waiting fetch ends at once.
    void abandon();
    bool isWaiting() const { return !m_loop.isNull(); }

private:
    void request(const QUrl &url);
    void answered();
    void failed(QNetworkReply::NetworkError error);
    void received();
    void bodyEnded();
    void readText(const QByteArray &contentType);
    void done(const QString &bodyText);

    QString m_siteBase;
    std::chrono::milliseconds m_limit;
    std::unique_ptr<QNetworkAccessManager> m_network; // made at the first fetch, not at start-up
    QPointer<QNetworkReply> m_reply;
    int m_redirects = 0; // followed so far
    QByteArray m_body;
    std::unique_ptr<QWebEnginePage> m_page; // WebBrowser_update, a child only while it reads a body not plain text
    std::optional<QString> m_bodyText;      // set when the fetch has a result
    QPointer<QEventLoop> m_loop;
};
