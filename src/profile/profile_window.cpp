#include "profile/profile_window.h"

#include "ui_profile_window.h"

#include "shared/levels.h"
#include "shared/profile.h"
#include "widgets/dialogs.h"
#include "widgets/look.h"

ProfileWindow::ProfileWindow(const ProfileFields &fields, const QString &programFolder, bool newsFetched,
                             QWidget *owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::Profile>()), m_folder(programFolder)
{
    m_ui->setupUi(this);
    Look::fixDialogSize(this, 5895, 3615);
    setFont(Look::defaultFont());
    for (QLabel *label : {m_ui->Label1, m_ui->Label2, m_ui->Label3, m_ui->Label4})
        label->setFont(Look::boldFont());
    m_ui->Label_SiteNote->setVisible(newsFetched);
    // Read with the address, as it is seen under it.
    if (newsFetched)
        m_ui->Text_Site->setAccessibleDescription(m_ui->Label_SiteNote->text());

    for (int level = 0; level < Levels::Count; ++level)
        m_ui->Combo1->addItem(Levels::tabText(level));
    // A refused level shows as it stands in the file until one of the list is chosen.
    m_ui->Combo1->setPlaceholderText(fields.refusedLevel);
    m_ui->Combo1->setCurrentIndex(fields.level >= 0 && fields.level < Levels::Count ? fields.level : -1);
    m_ui->Text_Site->setText(fields.site);
    m_ui->Text_EMail->setText(fields.curatorEMail);
    m_ui->Text_Credential->setText(fields.credential);
    // Hexadecimal digits, a typed small letter becoming a capital, as the site knows the credential.
    m_ui->Text_Credential->setAccepts(&Profile::isCredentialCharacter);
    m_ui->Text_Credential->setTyped([](QChar c) { return c.toUpper(); });
    // Shown, the dialog gives it the focus as the Tab key would: its text is selected.
    m_ui->Text_Site->setFocus();

    connect(m_ui->Command1, &QPushButton::clicked, this, &ProfileWindow::save);
    connect(m_ui->Command2, &QPushButton::clicked, this, &QDialog::reject);
}

ProfileWindow::~ProfileWindow() = default;

ProfileFields ProfileWindow::fields() const
{
    ProfileFields f;
    f.site = m_ui->Text_Site->text();
    f.level = m_ui->Combo1->currentIndex();
    f.curatorEMail = m_ui->Text_EMail->text();
    f.credential = m_ui->Text_Credential->text();
    return f;
}

void ProfileWindow::save()
{
    const ProfileFields f = fields();
    if (const std::optional<ProfileForm::Refusal> refusal = ProfileForm::check(f)) {
        Dialogs::current().error(this, refusal->text);
        QWidget *field = nullptr;
        switch (refusal->field) {
        case ProfileForm::Field::Site: field = m_ui->Text_Site; break;
        case ProfileForm::Field::Level: field = m_ui->Combo1; break;
        case ProfileForm::Field::CuratorEMail: field = m_ui->Text_EMail; break;
        case ProfileForm::Field::Credential: field = m_ui->Text_Credential; break;
        }
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (const QString error = ProfileForm::save(m_folder, f); !error.isEmpty()) {
        Dialogs::current().error(this, error);
        return;
    }
    m_saved = f;
    accept();
}
