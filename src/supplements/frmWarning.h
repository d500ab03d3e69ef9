#pragma once

#include <QDialog>

class QPlainTextEdit;
class QTimer;
struct Services;

// "Clinical Note": shows a supplement's or protocol's note and asks whether to go on.
class frmWarning : public QDialog {
    Q_OBJECT
public:
    frmWarning(Services& s, const QString& note, QWidget* parent = nullptr);

    // True when the clinician backed out (Cancel).
    bool WarningCancelled() const { return m_cancelled; }

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    Services& m_services;
    bool m_cancelled = true;
    QPlainTextEdit* m_txtwarning;
};

// Shows the note modally over owner; true when the clinician chose OK.
bool ConfirmClinicalNote(Services& s, QWidget* owner, const QString& note);
