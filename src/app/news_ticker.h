#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class ClickableLabel;
class QEventLoop;
class QTimer;
class QWebEnginePage;

// Fetches the news line once, shows it in the news label and opens its link on a click.
// The wait for the site runs a nested event loop, so the window stays usable meanwhile.
class NewsTicker : public QObject {
    Q_OBJECT
public:
    NewsTicker(ClickableLabel *label, QTimer *timer, const QString &siteBase, std::chrono::milliseconds limit,
               QObject *parent = nullptr);
    ~NewsTicker() override;

    // The tick of the timer: the fetch, once per run.
    void fetch();
    // The window is closing: a waiting fetch ends at once and changes nothing.
    void abandon();

    QString newsLink() const { return m_link; }
    bool isWaiting() const { return m_waiting; }

signals:
    void finished();

private:
    QString readBodyText();

    QPointer<ClickableLabel> m_label;
    QTimer *m_timer;
    QString m_siteBase;
    std::chrono::milliseconds m_limit;
    QString m_link;
    bool m_started = false;
    bool m_waiting = false;
    bool m_abandoned = false;
    QPointer<QEventLoop> m_loop;
    std::unique_ptr<QWebEnginePage> m_page; // WebBrowser_update, made when the fetch starts
};
