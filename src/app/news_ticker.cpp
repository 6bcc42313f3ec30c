#include "app/news_ticker.h"

#include "app/news.h"
#include "shared/clickable_label.h"
#include "shared/open_link.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <memory>

NewsTicker::NewsTicker(ClickableLabel *label, QTimer *timer, const QString &siteBase, std::chrono::milliseconds limit,
                       QObject *parent)
    : QObject(parent), m_label(label), m_timer(timer), m_siteBase(siteBase), m_limit(limit)
{
    connect(m_timer, &QTimer::timeout, this, &NewsTicker::fetch);
    connect(m_label, &ClickableLabel::clicked, this, [this] { Open_Link(m_link); });
}

NewsTicker::~NewsTicker()
{
    abandon();
}

void NewsTicker::fetch()
{
    if (m_started)
        return; // a tick during the wait starts no second fetch
    m_started = true;
    m_label->setText(QStringLiteral("Загрузка..."));

    m_page = std::make_unique<QWebEnginePage>();
    m_page->setObjectName(QStringLiteral("WebBrowser_update"));
    // Only the text of the document is wanted; nothing it carries is run.
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    m_page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    QEventLoop loop;
    m_loop = &loop;
    connect(m_page.get(), &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(m_limit, &loop, &QEventLoop::quit);
    m_page->load(QUrl(m_siteBase + QStringLiteral("/news.txt")));
    m_waiting = true;
    loop.exec();
    m_waiting = false;
    if (m_abandoned) {
        m_page.reset();
        return;
    }

    const News news = News::parse(readBodyText(), m_siteBase);
    m_page.reset();
    if (m_abandoned || !m_label)
        return;
    m_label->setText(news.text);
    m_link = news.link;
    m_timer->stop();
    emit finished();
}

QString NewsTicker::readBodyText()
{
    // The engine hands the text over asynchronously, possibly after this wait has given up:
    // the answer lands in state shared with the callback. No document gives an empty text.
    struct Answer {
        QString text;
        bool done = false;
        QPointer<QEventLoop> loop;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    m_loop = &loop;
    answer->loop = &loop;
    m_page->toPlainText([answer](const QString &t) {
        answer->text = t;
        answer->done = true;
        if (answer->loop)
            answer->loop->quit();
    });
    if (!answer->done && !m_abandoned) {
        QTimer::singleShot(std::chrono::seconds(5), &loop, &QEventLoop::quit);
        m_waiting = true;
        loop.exec();
        m_waiting = false;
    }
    return answer->done ? answer->text : QString();
}

void NewsTicker::abandon()
{
    m_abandoned = true;
    if (m_loop)
        m_loop->quit();
}
