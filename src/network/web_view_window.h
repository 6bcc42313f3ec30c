#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class Ledger;

namespace Ui {
class WebViewWindow;
}

// The participant view "Web_view": the participant of the row in Net_Row, his highest level and the funds
// received from him; writes to him through WebMoney Keeper or deletes him from every level.
class WebViewWindow : public QDialog {
    Q_OBJECT
public:
    WebViewWindow(Ledger &ledger, QWidget *owner);
    ~WebViewWindow() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void sendMessage();
    void deleteParticipant();

    std::unique_ptr<Ui::WebViewWindow> m_ui;
    Ledger &m_ledger;
    QString m_wmid;
};
