#include "network/web_view_window.h"

#include "ui_web_view_window.h"

#include "network/ledger.h"
#include "network/ledger_text.h"
#include "platform/open_link.h"
#include "shared/levels.h"
#include "widgets/dialog_keys.h"
#include "widgets/dialogs.h"
#include "widgets/look.h"

#include <QKeyEvent>

WebViewWindow::WebViewWindow(Ledger &ledger, QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::WebViewWindow>()), m_ledger(ledger)
{
    m_ui->setupUi(this);
    setFont(Look::defaultFont());
    Look::fixDialogSize(this, 3855, 2055);
    for (QWidget *w : {m_ui->Label6, m_ui->Label1, m_ui->Label3})
        w->setFont(Look::boldFont());
    Look::makeLink(m_ui->Label5);
    QPalette face = m_ui->Text1->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    m_ui->Text1->setPalette(face);

    connect(m_ui->Label5, &ClickableLabel::clicked, this, &WebViewWindow::sendMessage);
    connect(m_ui->Command2, &QPushButton::clicked, this, &WebViewWindow::deleteParticipant);
    connect(m_ui->Command1, &QPushButton::clicked, this, &QDialog::reject);

    // The participant of the row, his highest level and what he paid up to it, from the ledger itself.
    m_wmid = m_ledger.Net_Row().wmid;
    const qint16 highest = m_ledger.highestLevel(m_wmid);
    setWindowTitle(QStringLiteral("Участник - WMID ") + m_wmid);
    m_ui->Text1->setText(m_wmid);
    m_ui->Text1->setCursorPosition(0);
    m_ui->Label2->setText(QString::number(highest));
    m_ui->Label4->setText(LedgerText::amount(Levels::paidUpTo(highest)));
    // No default button: Enter presses the focused button or link and does nothing elsewhere.
    DialogKeys::withoutDefaultButton(this);
    m_ui->Command2->setFocus();
}

WebViewWindow::~WebViewWindow() = default;

void WebViewWindow::sendMessage()
{
    Open_Link(QStringLiteral("wmk:msgto?to=") + m_wmid +
              QStringLiteral("&subject=Тема&msg=Текст сообщения&BringToFront=y"));
}

void WebViewWindow::deleteParticipant()
{
    const QString question = QStringLiteral("Вы действительно хотите удалить\r\nучастника ") + m_wmid +
                             QStringLiteral(" со всех уровней сети?");
    // "Нет" by default: Escape in the view asks this, and Escape then Enter must delete nobody.
    if (!Dialogs::current().ask(this, QStringLiteral("Удаление участника"), question, Dialogs::Default::No))
        return;
    m_ledger.remove(m_wmid);
    accept();
}

// Escape asks the delete question, as "Удалить участника" does; the close box still just closes.
void WebViewWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        deleteParticipant();
        return;
    }
    QDialog::keyPressEvent(event);
}
