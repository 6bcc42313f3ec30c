#include "main_window/main_window.h"

#include "ui_main_window.h"

#include "help/help_window.h"
#include "main_window/level_pages.h"
#include "main_window/news_fetch.h"
#include "main_window/routing_page.h"
#include "network/ledger_copies.h"
#include "network/ledger_file.h"
#include "network/web_window.h"
#include "pages/new_page_window.h"
#include "platform/open_link.h"
#include "profile/profile_window.h"
#include "shared/levels.h"
#include "shared/version.h"
#include "widgets/accessibility.h"
#include "widgets/dialogs.h"
#include "widgets/look.h"
#include "widgets/tab_strip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

MainWindow::MainWindow(const Settings &settings, const QString &programFolder, std::chrono::milliseconds newsLimit,
                       QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::MainWindow>()), m_newsLimit(newsLimit), m_settings(settings),
      m_folder(programFolder)
{
    Accessibility::presentAsWindow(staticMetaObject);
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("main"));
    // Minimise but no maximise; the size is fixed to the designed client area.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(Look::px(8895), Look::px(5505));
    setWindowIcon(Look::programIcon());
    setFont(Look::defaultFont());

    m_tabs = {m_ui->Level_0, m_ui->Level_1, m_ui->Level_2, m_ui->Level_3, m_ui->Level_4};
    for (int i = 0; i < Levels::Count; ++i) {
        m_tabs[i]->setText(Levels::tabText(i));
        m_tabs[i]->setFont(Look::defaultFont());
        m_tabs[i]->setCursor(Look::handCursor());
    }
    // A click on a tab, Left and Right on the strip, and the level keys all select as a click does.
    m_ui->Level->setTabs({m_tabs.begin(), m_tabs.end()});
    connect(m_ui->Level, &TabStrip::tabRequested, this, &MainWindow::Level_Click);
    addLevelKeys();
    m_ui->Label2->setFont(Look::boldFont());
    Look::makeLink(m_ui->Label_update, true);

    m_webBrowser = new QWebEngineView(this);
    m_webBrowser->setObjectName(QStringLiteral("WebBrowser"));
    m_webBrowser->setPage(new RoutingPage(m_webBrowser));
    m_webBrowser->setGeometry(Look::px(120), Look::px(1920), Look::px(8655), Look::px(3015));
    m_webBrowser->setAccessibleName(QStringLiteral("Страница уровня"));
    // The Tab order: the three buttons, the tab strip, the news line, the page.
    setTabOrder(m_ui->Label_update, m_webBrowser);

    connect(m_ui->Command5, &QPushButton::clicked, this, &MainWindow::openMyNetwork);
    connect(m_ui->Command4, &QPushButton::clicked, this, &MainWindow::openPageManagement);
    connect(m_ui->Command3, &QPushButton::clicked, this, &MainWindow::openHelp);
    connect(m_ui->Command6, &QPushButton::clicked, this, &MainWindow::authorPages);

    // The news line underlines under the pointer; the bare window surface takes the underline off.
    setMouseTracking(true);
    connect(m_ui->Label_update, &ClickableLabel::hovered, this, [this] {
        QFont f = m_ui->Label_update->font();
        f.setUnderline(true);
        m_ui->Label_update->setFont(f);
    });

    connect(m_ui->Label_update, &ClickableLabel::clicked, this, [this] { Open_Link(m_newsLink); });

    // Right click, Shift+F10 or the menu key on the window.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("Menu_Window"));
    QAction *profile = m_menu->addAction(QStringLiteral("Профиль участника…"));
    connect(profile, &QAction::triggered, this, &MainWindow::openProfile, Qt::QueuedConnection);

    m_news = new NewsFetch(m_settings.siteBase, newsLimit, this);
    m_timerUpdate = new QTimer(this);
    m_timerUpdate->setObjectName(QStringLiteral("Timer_Update"));
    m_timerUpdate->setInterval(1000);
    connect(m_timerUpdate, &QTimer::timeout, this, &MainWindow::Timer_Update_Timer);
    m_timerUpdate->start();
}

MainWindow::~MainWindow() = default;

void MainWindow::load()
{
    setWindowTitle(
        windowTitle() +
        QStringLiteral(" (Version %1.%2.%3)").arg(Version::Major).arg(Version::Minor).arg(Version::Revision));
    S_Kill_HTM();
    if (m_settings.profile.available)
        Level_Click(m_settings.profile.Current_Level);
    Level_Click(m_selectedLevel);
    UpDate();
}

void MainWindow::start()
{
    load();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    show();
    // The first start in a folder without vesko.ini: the profile first, so that the first news already
    // comes from the site typed there.
    if (m_settings.offerProfile) {
        m_timerUpdate->stop();
        QMetaObject::invokeMethod(this, &MainWindow::openProfile, Qt::QueuedConnection);
    }
    for (const QString &problem : m_settings.problems)
        Dialogs::current().error(this, problem);
    tellRescues();
}

// Each ledger that an earlier run could not save is told once, by where its copy is.
void MainWindow::tellRescues()
{
    for (const QString &path : LedgerCopies::untoldRescues()) {
        Dialogs::current().error(this, QStringLiteral("Список участников, который не удалось сохранить в файл "
                                                      "web.dat, сохранён в файле ") +
                                           path);
        LedgerCopies::markTold(path);
    }
}

void MainWindow::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    // A window open over it is what the participant works in.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void MainWindow::Level_Click(int index)
{
    if (index < 0 || index >= Levels::Count)
        return;
    for (ClickableLabel *tab : m_tabs) {
        QFont f = tab->font();
        f.setUnderline(false);
        tab->setFont(f);
    }
    QFont f = m_tabs[index]->font();
    f.setUnderline(true);
    m_tabs[index]->setFont(f);
    m_selectedLevel = index;
    m_ui->Level->setCurrent(index);
    UpDate();
}

void MainWindow::addLevelKeys()
{
    // Window-wide, as in every tabbed program: they work with the focus anywhere, the page included.
    // Ctrl+Shift+Tab arrives as Backtab with both modifiers held, which the shortcut map also tries as
    // Ctrl+Shift+Tab; a second sequence for Backtab would match the same key twice, and an ambiguous
    // shortcut does nothing.
    const auto add = [this](QList<QKeySequence> keys, int step) {
        auto *shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        connect(shortcut, &QShortcut::activated, this,
                [this, step] { Level_Click((m_selectedLevel + step + Levels::Count) % Levels::Count); });
    };
    add({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1);
    add({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)}, -1);
}

void MainWindow::UpDate()
{
    for (ClickableLabel *tab : m_tabs) {
        QFont f = tab->font();
        f.setBold(false);
        tab->setFont(f);
    }
    QFont f = m_tabs[m_settings.profile.Current_Level]->font();
    f.setBold(true);
    m_tabs[m_settings.profile.Current_Level]->setFont(f);
    Show_Level_Page(static_cast<qint16>(m_selectedLevel));
}

void MainWindow::S_Kill_HTM()
{
    LevelPages::killPageFiles(m_folder);
}

void MainWindow::Show_Level_Page(qint16 level)
{
    const QString path = LevelPages::writeIfMissing(m_folder, level);
    // No page file to show: an empty page rather than whatever the name leads to.
    m_webBrowser->load(path.isEmpty() ? QUrl(QStringLiteral("about:blank")) : QUrl::fromLocalFile(path));
    emit pageShown(path);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    QFont f = m_ui->Label_update->font();
    // Only the bare surface counts; moves over a control that passes them on do not.
    if (f.underline() && !childAt(event->position().toPoint())) {
        f.setUnderline(false);
        m_ui->Label_update->setFont(f);
    }
    QWidget::mouseMoveEvent(event);
}

// The news fetch, once per run; the ticks that come while it waits start nothing.
void MainWindow::Timer_Update_Timer()
{
    if (m_news->isWaiting())
        return;
    m_newsStarted = true;
    m_ui->Label_update->setText(QStringLiteral("Загрузка..."));
    const std::optional<News> news = m_news->fetch();
    if (!news)
        return; // the window is closing
    m_ui->Label_update->setText(news->text);
    m_newsLink = news->link;
    m_timerUpdate->stop();
    emit newsShown();
}

bool MainWindow::mayClose()
{
    // The last save of the ledger failed: one more try, then the participant decides, or, when nobody is
    // there to ask, the ledger goes to a rescue copy.
    if (!m_ledger.hasUnsavedChanges() || LedgerFile::save(m_ledger, m_folder))
        return true;
    if (!m_endingSession && !askToLeaveUnsaved())
        return false;
    rescueLedger();
    return true;
}

bool MainWindow::askToLeaveUnsaved()
{
    return Dialogs::current().ask(this, QStringLiteral("Выход из программы"),
                                  QStringLiteral("Список участников не удалось сохранить в файл web.dat. "
                                                 "Выйти из программы без сохранения?"),
                                  Dialogs::Default::No);
}

void MainWindow::rescueLedger()
{
    const QByteArray bytes = LedgerFile::bytes(m_ledger);
    if (bytes == m_rescued)
        return; // a copy of these very bytes is there already
    if (LedgerCopies::rescue(bytes).isEmpty()) {
        qWarning("%s", qUtf8Printable(QStringLiteral("zarnet-vesko: список участников не удалось сохранить в файл "
                                                     "web.dat")));
        return;
    }
    m_rescued = bytes;
}

bool MainWindow::commitData(const std::function<bool()> &mayAsk)
{
    // "Моя сеть" open: the ledger in memory may be newer than web.dat. Otherwise it has been saved when the
    // window closed, unless that failed; a ledger never opened in this run is not written over the file.
    const bool open = m_myNetwork && m_myNetwork->isVisible();
    if ((!open && !m_ledger.hasUnsavedChanges()) || LedgerFile::save(m_ledger, m_folder))
        return true;
    // Once the program is ending, nobody is there to answer, whatever the manager allows.
    if (!m_endingSession && mayAsk() && !askToLeaveUnsaved())
        return false;
    rescueLedger();
    return true;
}

void MainWindow::endSession()
{
    if (m_endingSession)
        return;
    m_endingSession = true;
    m_unattended = std::make_unique<Dialogs::Unattended>();
    // Topmost first: a question is answered No, "Моя сеть" saves as it does on its button.
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (modal == this)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break; // it would not close: leave it to the end of the program
    }
    // Once the windows above have returned from their loops.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    m_timerUpdate->stop();
    m_news->abandon(); // a fetch still waiting must not bring the window back
    QWidget::closeEvent(event);
}

void MainWindow::openMyNetwork()
{
    WebWindow window(m_ledger, m_settings.profile, m_folder, this);
    m_myNetwork = &window;
    window.exec();
    m_myNetwork = nullptr;
}

void MainWindow::openPageManagement()
{
    NewPageWindow window(m_settings, this);
    window.exec();
}

void MainWindow::openHelp()
{
    HelpWindow window(m_settings.profile, this);
    window.exec();
}

void MainWindow::openProfile()
{
    if (m_endingSession || m_profileOpen)
        return;
    if (auto *above = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        if (!m_profileWanted) {
            m_profileWanted = true;
            connect(
                above, &QDialog::finished, this,
                [this] {
                    m_profileWanted = false;
                    QMetaObject::invokeMethod(this, &MainWindow::openProfile, Qt::QueuedConnection);
                },
                Qt::SingleShotConnection);
        }
        return;
    }
    // The news waits for the window, so that its first fetch goes to the site saved there.
    const bool holdNews = !m_newsStarted;
    if (holdNews)
        m_timerUpdate->stop();
    ProfileWindow window(ProfileForm::fromSettings(m_settings), m_folder, m_newsStarted, this);
    m_profileOpen = true;
    const bool saved = window.exec() == QDialog::Accepted;
    m_profileOpen = false;
    if (saved) {
        ProfileForm::apply(window.saved(), m_settings);
        if (!m_newsStarted) {
            delete m_news;
            m_news = new NewsFetch(m_settings.siteBase, m_newsLimit, this);
        }
        UpDate();
    }
    if (holdNews && !m_endingSession)
        m_timerUpdate->start();
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu key also arrives as a key press, which opens the menu on every platform alike.
    if (event->reason() != QContextMenuEvent::Keyboard)
        showContextMenu(event->globalPos());
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        const QWidget *at = focusWidget() ? focusWidget() : this;
        showContextMenu(at->mapToGlobal(at->rect().center()));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::showContextMenu(const QPoint &globalPos)
{
    m_menu->popup(globalPos);
}

void MainWindow::authorPages()
{
    LevelPages::authorStoredPages(m_folder);
}
