#pragma once

#include "main_window/news.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QWebEnginePage;

// Fetches the news line of the project site and reads it: news.txt is fetched with a bounded body, and the
// bytes are handed with their content type to a hidden page, whose body text is what the participant's
// browser would show of them. The wait runs a nested event loop, so the window stays usable meanwhile.
class NewsFetch : public QObject {
    Q_OBJECT
public:
    // More than this is no news line: such a body, or one still arriving past it, is a failed fetch.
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
    void request();
    void received();
    void bodyEnded(bool complete);
    void readText(const QByteArray &contentType);
    void done(const QString &bodyText);

    QString m_siteBase;
    std::chrono::milliseconds m_limit;
    std::unique_ptr<QNetworkAccessManager> m_network; // made at the first fetch, not at start-up
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    std::unique_ptr<QWebEnginePage> m_page; // WebBrowser_update, only while it reads the body
    std::optional<QString> m_bodyText;      // set when the fetch has a result
    QPointer<QEventLoop> m_loop;
};
