#pragma once

#include <QDialog>

struct Services;
class QPushButton;

// "Review Selection": whether to review a completed survey or one saved for review. There
// is no way out but the two choices; the opener acts on the signal.
class frmReviewSelect : public QDialog {
    Q_OBJECT
public:
    explicit frmReviewSelect(Services& services, QWidget* parent = nullptr);

    void cmdCompleted_Click();
    void cmdSaved_Click();

signals:
    void completedChosen();
    void savedChosen();

private:
    Services& m_services;
    QPushButton* m_cmdCompleted;
    QPushButton* m_cmdSaved;
    QPushButton* m_cmdCancel;
};
