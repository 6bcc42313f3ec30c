#pragma once

#include <QDialog>

class Ledger;
struct Profile;

// The window "Моя сеть".
class WebWindow : public QDialog {
    Q_OBJECT
public:
    WebWindow(Ledger &ledger, const Profile &profile, const QString &programFolder, QWidget *owner);
};
