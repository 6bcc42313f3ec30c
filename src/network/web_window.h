#pragma once

#include "network/ledger.h"

#include <QDialog>
#include <QString>

#include <memory>

struct Profile;

namespace Ui {
class WebWindow;
}

// The window "Моя сеть": the participants of one level, their count, the earnings, the notice for the
// next level and the add row. It loads the ledger when it is created and saves it whenever it closes; when
// web.dat cannot be read it says so instead of opening.
class WebWindow : public QDialog {
    Q_OBJECT
public:
    WebWindow(Ledger &ledger, const Profile &profile, const QString &programFolder, QWidget *owner);
    ~WebWindow() override;

    // The refresh: list, count, earnings and notice of the selected level.
    void UpDate();
    // The selected level L, 1 to 4.
    int selectedLevel() const;

    // The level entries of the selector, levels 1 to 4.
    static QString levelEntry(int level);

    // Shows nothing and returns Rejected at once, after the error box, when web.dat could not be read.
    int exec() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectLevel();
    void addParticipant();
    void openParticipant();
    void setClientHeight(int twips);

    std::unique_ptr<Ui::WebWindow> m_ui;
    Ledger &m_ledger;
    const int m_currentLevel;
    const QString m_folder;
    QList<Ledger::Listed> m_listed; // what the list shows, row by row
    qint16 m_rowPosition = -1;
    bool m_saved = false;   // this closing has saved already
    bool m_refused = false; // web.dat exists but could not be read: the window does not open
};
