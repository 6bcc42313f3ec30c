#pragma once

#include <QDialog>

#include <memory>

struct Settings;
namespace PageRequest {
struct Outcome;
}
namespace Ui {
class NewPage;
}

// The window "Управление страничкой": builds the signed create and rename requests, opens them and shows
// the address for copying.
class NewPageWindow : public QDialog {
    Q_OBJECT
public:
    NewPageWindow(const Settings &settings, QWidget *owner);
    ~NewPageWindow() override;

private:
    void createPage();
    void renamePage();
    void finish(const PageRequest::Outcome &outcome);

    std::unique_ptr<Ui::NewPage> m_ui;
    const Settings &m_settings; // read at each click: the credential is the one of that moment
};
