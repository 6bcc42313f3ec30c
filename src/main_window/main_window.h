#pragma once

#include "network/ledger.h"
#include "shared/settings.h"
#include "widgets/dialogs.h"

#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class ClickableLabel;
class NewsFetch;
class QMenu;
class QTimer;
class QWebEngineView;
class WebWindow;

namespace Ui {
class MainWindow;
}

// The window "main": the level tabs, the level page, the news line and the three buttons.
// Closing it ends the program.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // newsLimit: how long the news fetch waits for the site.
    MainWindow(const Settings &settings, const QString &programFolder,
               std::chrono::milliseconds newsLimit = std::chrono::seconds(60), QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up of the window before it is first shown: caption, old page files, profile, tabs.
    void load();
    // load(), then show the window centred on the screen.
    void start();

    // Raises and activates the window (and a window open over it): a later start on this folder asks for it.
    void bringToFront();
    // A logout, a shutdown or a signal: the open windows close the normal way (so "Моя сеть" saves), then
    // this one, asking nothing, since nobody is there to answer; a ledger that cannot be saved goes to a
    // rescue copy.
    void endSession();
    // The session manager's call before a logout, which may yet be cancelled: the ledger is saved and the
    // program goes on. When the save fails, the participant is asked, if mayAsk() lets him be, whether to
    // leave without saving; else, or on "Да", the ledger goes to a rescue copy. False when the logout is
    // to be cancelled: he chose to stay.
    bool commitData(const std::function<bool()> &mayAsk);
    // The window "Профиль участника" over this one; a saved profile counts at once. Asked for while another
    // window is open over this one, it opens once that one has closed; asked for while it is open, nothing
    // more happens.
    void openProfile();

    void Level_Click(int index);
    void UpDate();
    void S_Kill_HTM();
    void Show_Level_Page(qint16 level);

    int Selected_Level() const { return m_selectedLevel; }
    QWebEngineView *webBrowser() const { return m_webBrowser; }
    NewsFetch *news() const { return m_news; }
    // What a click on the news line opens: empty until the fetch has ended.
    const QString &newsLink() const { return m_newsLink; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

signals:
    // Each time the browser is asked to show a page file.
    void pageShown(const QString &path);
    // The news fetch has ended and the news line shows its result.
    void newsShown();

private:
    void Timer_Update_Timer();
    // False when the participant chose to stay, the ledger being unsaved.
    bool mayClose();
    bool askToLeaveUnsaved();
    // Writes the unsaved ledger to a rescue copy, which the next start tells of.
    void rescueLedger();
    void tellRescues();
    void addLevelKeys();
    void openMyNetwork();
    void openPageManagement();
    void openHelp();
    void authorPages();
    void showContextMenu(const QPoint &globalPos);

    std::unique_ptr<Ui::MainWindow> m_ui;
    std::array<ClickableLabel *, 5> m_tabs{};
    QWebEngineView *m_webBrowser = nullptr;
    QTimer *m_timerUpdate = nullptr;
    NewsFetch *m_news = nullptr;
    std::chrono::milliseconds m_newsLimit;
    bool m_newsStarted = false; // the news of this run has been asked for
    QString m_newsLink;
    QMenu *m_menu = nullptr;
    bool m_profileOpen = false;
    bool m_profileWanted = false; // once the window open over this one has closed

    Settings m_settings;
    QString m_folder;
    Ledger m_ledger;                  // lives for the whole run
    QByteArray m_rescued;             // what the last rescue copy holds
    WebWindow *m_myNetwork = nullptr; // while "Моя сеть" is open
    int m_selectedLevel = 0;
    bool m_endingSession = false;
    std::unique_ptr<Dialogs::Unattended> m_unattended; // from the end of the session on
};
