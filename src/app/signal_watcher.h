#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, Ctrl+C in a terminal) into a Qt signal on the
// event loop's thread, so that the program can end the normal way instead of being cut off. One at a time.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override; // the default actions come back

signals:
    void endRequested(int signalNumber);

private:
    QSocketNotifier *m_notifier = nullptr;
};
