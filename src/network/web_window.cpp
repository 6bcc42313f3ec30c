#include "network/web_window.h"

#include "ui_web_window.h"

#include "network/ledger.h"
#include "network/ledger_file.h"
#include "network/ledger_text.h"
#include "network/web_view_window.h"
#include "shared/levels.h"
#include "shared/profile.h"
#include "widgets/dialog_keys.h"
#include "widgets/dialogs.h"
#include "widgets/look.h"

#include <QKeyEvent>

namespace {
constexpr int kWidth = 4695;
constexpr int kHeight = 4575;
// With the notice: the designed outer height of 5655 twips less the 480 twips of a themed caption and
// border, which leaves the notice whole and a margin of 120 twips under it.
constexpr int kNoticeHeight = 5175;
} // namespace

WebWindow::WebWindow(Ledger &ledger, const Profile &profile, const QString &programFolder, QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::WebWindow>()), m_ledger(ledger), m_currentLevel(profile.Current_Level),
      m_folder(programFolder)
{
    m_ui->setupUi(this);
    setFont(Look::defaultFont());
    Look::fixDialogSize(this, kWidth, kHeight);
    m_ui->Text1->setAccepts([](QChar c) { return c >= u'0' && c <= u'9'; }); // the WMID: typed digits only
    for (QLabel *w : {m_ui->Label2, m_ui->Label5, m_ui->Label3, m_ui->Label1})
        w->setFont(Look::boldFont());
    m_ui->Label7->setFont(Look::boldFont());

    connect(m_ui->Command1, &QPushButton::clicked, this, &WebWindow::addParticipant);
    connect(m_ui->Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->List1, &QListWidget::itemDoubleClicked, this, &WebWindow::openParticipant);
    // Enter on the list opens the selected row, as the double-click does (the filter below).
    m_ui->List1->installEventFilter(this);
    // No default button: Enter presses the focused button and does nothing elsewhere.
    DialogKeys::withoutDefaultButton(this);

    m_ui->Combo1->clear();
    for (int level = 1; level < Levels::Count; ++level)
        m_ui->Combo1->addItem(levelEntry(level));
    connect(m_ui->Combo1, &QComboBox::currentIndexChanged, this, &WebWindow::selectLevel);
    m_ui->Combo1->setCurrentIndex(0);
    selectLevel();
    m_refused = !LedgerFile::load(m_ledger, m_folder);
    UpDate();
    m_ui->Combo1->setFocus();
}

WebWindow::~WebWindow() = default;

QString WebWindow::levelEntry(int level)
{
    if (level < 1 || level >= Levels::Count)
        return {};
    return QStringLiteral("Купившие за ") + QString::number(Levels::price(level)) + QStringLiteral(" WMZ (") +
           QString::number(level) + QStringLiteral(" уровень)");
}

int WebWindow::selectedLevel() const
{
    return m_ui->Combo1->currentIndex() + 1;
}

void WebWindow::selectLevel()
{
    m_ui->Label1->setText(QStringLiteral("Добавить нового участника на ") + QString::number(selectedLevel()) +
                          QStringLiteral(" уровень:"));
    UpDate();
}

void WebWindow::UpDate()
{
    m_listed = m_ledger.levelEntries(selectedLevel());
    QStringList rows;
    rows.reserve(m_listed.size());
    for (const Ledger::Listed &entry : m_listed)
        rows.append(LedgerText::row(entry.wmid, entry.highest));
    m_ui->List1->clear();
    m_ui->List1->addItems(rows);
    const double earnings = m_ledger.earnings();
    m_ui->Summa->setText(LedgerText::amount(earnings));
    m_ui->Label4->setText(QString::number(m_ui->List1->count()));
    // The notice goes again when a delete has taken the earnings below the threshold.
    const int notice = Ledger::noticeLevel(earnings, m_currentLevel);
    // The window has room for the notice before it appears, and it has gone before the room does.
    if (notice) {
        setClientHeight(kNoticeHeight);
        m_ui->Label7->setNotice(LedgerText::notice(notice));
    } else {
        m_ui->Label7->setNotice(QString());
        setClientHeight(kHeight);
    }
}

void WebWindow::setClientHeight(int twips)
{
    const QSize size(Look::px(kWidth), Look::px(twips));
    if (this->size() != size)
        setFixedSize(size);
}

void WebWindow::addParticipant()
{
    const QString t = m_ui->Text1->text();
    const int level = selectedLevel();
    if (!LedgerText::isNumber(t)) {
        Dialogs::current().error(this, QStringLiteral("Введите WMID участника"));
        return;
    }
    if (m_ledger.isFull()) {
        Dialogs::current().error(this, QStringLiteral("Список участников заполнен: можно хранить не более ") +
                                           QString::number(Ledger::Capacity) + QStringLiteral(" записи"));
        return;
    }
    const QString question = QStringLiteral("Вы действительно хотите добавить участника\r\nс WM идентификатором ") + t +
                             QStringLiteral(" на ") + QString::number(level) + QStringLiteral(" уровень");
    if (!Dialogs::current().ask(this, QStringLiteral("Добавление нового участника"), question))
        return;
    m_ledger.add(t, static_cast<qint16>(level));
    m_ui->Text1->clear();
    UpDate();
}

void WebWindow::openParticipant()
{
    const QList<QListWidgetItem *> selected = m_ui->List1->selectedItems();
    m_rowPosition = static_cast<qint16>(selected.isEmpty() ? -1 : m_ui->List1->row(selected.first()));
    if (m_rowPosition < 0 || m_rowPosition >= m_listed.size())
        return; // no participant to show
    m_ledger.setNet_Row({m_listed[m_rowPosition].wmid, selected.first()->text()});
    {
        WebViewWindow view(m_ledger, this);
        view.exec();
    }
    UpDate();
    if (m_rowPosition < m_ui->List1->count())
        m_ui->List1->setCurrentRow(m_rowPosition);
}

void WebWindow::showEvent(QShowEvent *event)
{
    m_saved = false;
    QDialog::showEvent(event);
}

bool WebWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Taken before the list sees it: the list would announce it as "activated" and pass it on as well.
    if (watched == m_ui->List1 && event->type() == QEvent::KeyPress &&
        DialogKeys::isEnter(static_cast<QKeyEvent *>(event))) {
        openParticipant();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int WebWindow::exec()
{
    // A ledger that could not be read is never written over: the window does not open at all.
    if (m_refused) {
        Dialogs::current().error(parentWidget(),
                                 QStringLiteral("Не удалось прочитать файл web.dat: список участников не открыт, "
                                                "файл не изменён"));
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void WebWindow::done(int result)
{
    // Every way of closing (the button, Escape, the close box) ends here; save once per closing, and never
    // over a web.dat that could not be read.
    if (!m_saved && !m_refused) {
        m_saved = true;
        if (!LedgerFile::save(m_ledger, m_folder))
            Dialogs::current().error(this, QStringLiteral("Не удалось сохранить список участников в файл web.dat"));
    }
    QDialog::done(result);
}
