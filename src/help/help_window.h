#pragma once

#include <QDialog>

#include <memory>

struct Profile;
namespace Ui {
class Help;
}

// The window "Помощь": the curator's e-mail address and a link that starts a mail to it.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(const Profile &profile, QWidget *owner);
    ~HelpWindow() override;

private:
    void writeMail();

    std::unique_ptr<Ui::Help> m_ui;
};
