#include "app/session_watcher.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QWindow>

SessionWatcher::SessionWatcher(Save save, QObject *parent) : QObject(parent), m_save(std::move(save))
{
    // Qt's documentation: a program must not end in commitDataRequest.
    connect(
        qGuiApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager &manager) {
            if (!m_save([&manager] { return manager.allowsInteraction(); }))
                manager.cancel();
        },
        Qt::DirectConnection);
    qGuiApp->installEventFilter(this);
}

SessionWatcher::~SessionWatcher()
{
    qGuiApp->removeEventFilter(this);
}

bool SessionWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // The manager's "die" is a Quit event sent to the application. The one Qt posts itself once the last
    // window has closed finds no window open, and goes through.
    if (event->type() != QEvent::Quit || watched != qGuiApp)
        return false;
    for (const QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            emit endRequested();
            return true;
        }
    }
    return false;
}
