#pragma once

#include <QDialog>

struct Profile;

// The window "Помощь".
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(const Profile &profile, QWidget *owner);
};
