#include "pages/new_page_window.h"

#include "ui_new_page_window.h"

#include "pages/page_request.h"
#include "platform/open_link.h"
#include "shared/settings.h"
#include "widgets/dialogs.h"
#include "widgets/look.h"

NewPageWindow::NewPageWindow(const Settings &settings, QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::NewPage>()), m_settings(settings)
{
    m_ui->setupUi(this);
    Look::fixDialogSize(this, 7215, 4335);
    setFont(Look::defaultFont());
    for (QLabel *label : {m_ui->Label1, m_ui->Label2, m_ui->Label3, m_ui->Label4, m_ui->Label5, m_ui->Label6})
        label->setFont(Look::boldFont());

    m_ui->Text1->setAccepts(&PageRequest::isPurseCharacter);
    m_ui->Text_PageName->setAccepts(&PageRequest::isNameCharacter);

    connect(m_ui->Command1, &QPushButton::clicked, this, &NewPageWindow::createPage);
    connect(m_ui->Command_Change, &QPushButton::clicked, this, &NewPageWindow::renamePage);
    connect(m_ui->Command2, &QPushButton::clicked, this, &QDialog::reject);
}

NewPageWindow::~NewPageWindow() = default;

void NewPageWindow::createPage()
{
    finish(PageRequest::createPage(m_settings, m_ui->Text1->text()));
}

void NewPageWindow::renamePage()
{
    finish(PageRequest::renamePage(m_settings, m_ui->Text_PageName->text()));
}

void NewPageWindow::finish(const PageRequest::Outcome &outcome)
{
    if (!outcome.error.isEmpty()) {
        Dialogs::current().error(this, outcome.error);
        return;
    }
    Open_Link(outcome.address);
    // Shown even when no browser started, so that it can be copied by hand.
    m_ui->Text_Url->setPlainText(outcome.address);
}
