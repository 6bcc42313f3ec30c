#include "main_window/news_fetch.h"

#include "main_window/plain_text.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <utility>

namespace {

// How long the hidden page may take to read a body that has arrived.
constexpr std::chrono::seconds kReadLimit{5};
// Redirects followed; one more is a failed fetch.
constexpr int kMostRedirects = 5;

// The hidden page reads the body it was given and fetches nothing else: no stylesheet, frame or image of a
// news body reaches the network.
class BodyOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (info.requestUrl().scheme() != u"data")
            info.block(true);
    }
};

// The hidden page shows the body it was given and goes nowhere from it: a refresh, a link, a form or a frame
// of the body opens nothing.
class BodyPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // The one navigation allowed is the first, to the body itself.
        return isMainFrame && url.scheme() == u"data" && std::exchange(m_first, false);
    }

private:
    bool m_first = true;
};

// A redirect may lead to another host, and from http up to https; never down from https, never to another
// scheme (file:, ftp:).
bool mayRedirect(const QUrl &from, const QUrl &to)
{
    const QString before = from.scheme().toLower();
    const QString after = to.scheme().toLower();
    if (before == u"http")
        return after == u"http" || after == u"https";
    return before == u"https" && after == u"https";
}

// The statuses a browser follows to the Location the answer names.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

NewsFetch::NewsFetch(const QString &siteBase, std::chrono::milliseconds limit, QObject *parent)
    : QObject(parent), m_siteBase(siteBase), m_limit(limit)
{
}

NewsFetch::~NewsFetch()
{
    abandon();
}

std::optional<News> NewsFetch::fetch()
{
    m_body.clear();
    m_bodyText.reset();
    m_redirects = 0;
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    request(QUrl(m_siteBase + QStringLiteral("/news.txt")));

    // At the limit the text is read as far as it has come.
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, this, &NewsFetch::bodyEnded);
    limit.start(m_limit);
    QEventLoop loop;
    m_loop = &loop;
    if (!m_bodyText)
        loop.exec();
    m_loop = nullptr;

    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_page.reset();
    if (!m_bodyText)
        return std::nullopt; // abandoned
    return News::parse(*m_bodyText, m_siteBase);
}

void NewsFetch::abandon()
{
    if (m_loop)
        m_loop->quit();
}

void NewsFetch::request(const QUrl &url)
{
    QNetworkRequest request(url);
    // Redirects are followed here, each with a request of its own (the network's own following loses the
    // answer after a server that closes every connection).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(BodyLimit + 1);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &NewsFetch::answered);
    connect(m_reply, &QNetworkReply::readyRead, this, &NewsFetch::received);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &NewsFetch::failed);
    connect(m_reply, &QNetworkReply::finished, this, &NewsFetch::bodyEnded);
}

void NewsFetch::answered()
{
    QNetworkReply *reply = m_reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = reply->rawHeader("Location");
    if (isRedirect(status) && !location.isEmpty()) {
        const QUrl from = reply->url();
        const QUrl to = from.resolved(QUrl::fromEncoded(location));
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        if (++m_redirects > kMostRedirects || !to.isValid() || !mayRedirect(from, to))
            done({});
        else
            request(to);
        return;
    }
    // An announced length counts the bytes on the wire; a compressed body is counted as it is inflated.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!reply->hasRawHeader("Content-Encoding") && length.isValid() && length.toLongLong() > BodyLimit)
        done({}); // too long to be read at all
}

void NewsFetch::failed(QNetworkReply::NetworkError error)
{
    // A body that cannot be inflated (a bomb, or broken) is a failed fetch at once: the network stops there
    // without finishing the reply. Any other error (a status of 400 or more among them) comes with the end.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (error == QNetworkReply::UnknownContentError && status.isValid() && status.toInt() < 400)
        done({});
}

void NewsFetch::received()
{
    if (m_bodyText)
        return;
    m_body += m_reply->read(BodyLimit + 1 - m_body.size());
    if (m_body.size() > BodyLimit)
        done({});
}

void NewsFetch::bodyEnded()
{
    if (m_bodyText || m_page || !m_reply)
        return; // decided already, or the page reads the body
    received();
    if (m_bodyText)
        return;
    QNetworkReply *reply = m_reply;
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    reply->disconnect(this);
    reply->abort();
    readText(contentType);
}

void NewsFetch::readText(const QByteArray &contentType)
{
    // No answer of the site, or an empty body: no news (an error status still comes with its body).
    if (m_body.isEmpty()) {
        done({});
        return;
    }
    // A plain text (or a body without a type) is read here; anything else is what a page makes of it.
    if (PlainText::isPlainText(contentType)) {
        done(PlainText::bodyText(m_body, contentType).value_or(QString()));
        return;
    }
    m_page = std::make_unique<BodyPage>(this);
    m_page->setObjectName(QStringLiteral("WebBrowser_update"));
    // Only the text of the document is wanted; nothing it carries is run or fetched.
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    m_page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    m_page->setUrlRequestInterceptor(new BodyOnly(m_page.get()));

    QWebEnginePage *page = m_page.get();
    connect(page, &QWebEnginePage::loadFinished, this, [this, page] {
        page->toPlainText([this, guard = QPointer<QWebEnginePage>(page)](const QString &text) {
            if (guard)
                done(text);
        });
    });
    QTimer::singleShot(kReadLimit, page, [this] { done({}); });
    // The type as the site sent it, charset included.
    page->setContent(m_body, QString::fromLatin1(contentType).remove(u' '));
}

void NewsFetch::done(const QString &bodyText)
{
    if (m_bodyText)
        return;
    m_bodyText = bodyText;
    if (m_loop)
        m_loop->quit();
}
