#pragma once

#include "profile/profile_form.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Profile;
}

// The window "Профиль участника": the site's address, the participant's level, the curator's e-mail and
// the credential, saved into vesko.ini.
class ProfileWindow : public QDialog {
    Q_OBJECT
public:
    // newsFetched: the news of this run came from the address in effect, so a new one is fetched from at
    // the next start, and the window says so under the address.
    ProfileWindow(const ProfileFields &fields, const QString &programFolder, bool newsFetched, QWidget *owner);
    ~ProfileWindow() override;

    // What was saved, once the window was accepted.
    const ProfileFields &saved() const { return m_saved; }

private:
    void save();
    ProfileFields fields() const;

    std::unique_ptr<Ui::Profile> m_ui;
    QString m_folder;
    ProfileFields m_saved;
};
