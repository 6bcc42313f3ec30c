#include "main_window/news_fetch.h"

#include <QByteArrayView>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <algorithm>

namespace {

// How long the hidden page may take to read a body that has arrived.
constexpr std::chrono::seconds kReadLimit{5};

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

// A plain text whose first 512 bytes hold control bytes that no text has is taken for a binary file, of
// which the browser shows no text (its own sniffing of text/plain; a byte order mark says text).
bool looksBinary(QByteArrayView body)
{
    if (body.startsWith("\xEF\xBB\xBF") || body.startsWith("\xFE\xFF") || body.startsWith("\xFF\xFE"))
        return false;
    for (char c : body.first(std::min<qsizetype>(body.size(), 512))) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x08 || b == 0x0B || (b >= 0x0E && b <= 0x1A) || (b >= 0x1C && b <= 0x1F))
            return true;
    }
    return false;
}

bool isRedirect(const QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400;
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
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    request();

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

void NewsFetch::request()
{
    const QUrl url(m_siteBase + QStringLiteral("/news.txt"));
    QNetworkRequest request(url);
    // A redirect may lead to another host, never to another scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(BodyLimit + 1);

    QNetworkReply *reply = m_reply;
    const QString scheme = url.scheme();
    connect(reply, &QNetworkReply::redirected, this, [this, reply, scheme](const QUrl &to) {
        if (to.scheme() == scheme)
            emit reply->redirectAllowed();
        else
            done({});
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!isRedirect(reply) && length.isValid() && length.toLongLong() > BodyLimit)
            done({}); // too long to be read at all
    });
    connect(reply, &QNetworkReply::readyRead, this, &NewsFetch::received);
    connect(reply, &QNetworkReply::finished, this, [this] { bodyEnded(true); });
    // At the limit the text is read as far as it has come.
    QTimer::singleShot(m_limit, reply, [this] { bodyEnded(false); });
}

void NewsFetch::received()
{
    if (m_bodyText)
        return;
    m_body += m_reply->read(BodyLimit + 1 - m_body.size());
    if (m_body.size() > BodyLimit)
        done({});
}

void NewsFetch::bodyEnded(bool complete)
{
    if (m_bodyText || m_page)
        return; // decided already, or the page reads the body
    received();
    if (m_bodyText)
        return;
    QNetworkReply *reply = m_reply;
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // Without any answer of the site there is no body; an error status still comes with one.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    reply->disconnect(this);
    reply->abort();
    if (!answered && complete) {
        done({});
        return;
    }
    readText(contentType);
}

void NewsFetch::readText(const QByteArray &contentType)
{
    // The type as the site sent it, charset included; a body without one is taken for plain text.
    QString type = QString::fromLatin1(contentType).remove(u' ');
    if (type.isEmpty())
        type = QStringLiteral("text/plain");
    const bool plain = type.startsWith(u"text/plain", Qt::CaseInsensitive);
    if (m_body.isEmpty() || (plain && looksBinary(m_body))) {
        done({});
        return;
    }
    m_page = std::make_unique<QWebEnginePage>();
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
    page->setContent(m_body, type);
}

void NewsFetch::done(const QString &bodyText)
{
    if (m_bodyText)
        return;
    m_bodyText = bodyText;
    if (m_loop)
        m_loop->quit();
}
