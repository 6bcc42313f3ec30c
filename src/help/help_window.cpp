#include "help/help_window.h"

#include "ui_help_window.h"

#include "platform/open_link.h"
#include "shared/profile.h"
#include "widgets/look.h"

HelpWindow::HelpWindow(const Profile &profile, QWidget *owner) : QDialog(owner), m_ui(std::make_unique<Ui::Help>())
{
    m_ui->setupUi(this);
    Look::fixDialogSize(this, 4695, 1695);
    setFont(Look::defaultFont());
    m_ui->Label1->setFont(Look::boldFont());
    Look::makeLink(m_ui->Label4);
    m_ui->Text1->setText(profile.Curator_EMail);

    connect(m_ui->Label4, &ClickableLabel::clicked, this, &HelpWindow::writeMail);
    connect(m_ui->Command1, &QPushButton::clicked, this, &QDialog::reject);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::writeMail()
{
    // Handed on as it stands: the blank after "mailto:" and the Cyrillic subject are not encoded.
    Open_Link(QStringLiteral("mailto: ") + m_ui->Text1->text() +
              QStringLiteral("?Subject=По поводу Zarnet (Vesko версия)"));
}
