#pragma once

#include <QObject>

#include <functional>

// The desktop session's manager, as Qt passes it on (XSMP on X11). Before a logout it asks the program to
// save: the program saves and runs on, since the logout may still be cancelled. At the end of the session
// it tells the program to go: a Quit event while windows are open, which becomes endRequested, so that the
// program ends as on SIGTERM instead of having its windows closed as by the participant.
class SessionWatcher : public QObject {
    Q_OBJECT
public:
    // Saves what needs saving; mayAsk() tells whether the participant may be asked (it waits for the
    // manager's leave). False when the logout is to be cancelled.
    using Save = std::function<bool(const std::function<bool()> &mayAsk)>;

    explicit SessionWatcher(Save save, QObject *parent = nullptr);
    ~SessionWatcher() override;

signals:
    void endRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Save m_save;
};
