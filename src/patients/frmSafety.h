#pragma once

#include <QDialog>

class Database;
class SafetyPanel;
struct Services;

// "Safety Profile": the patient's safety profile on its own, for when it is to be brought up to
// date without the rest of the patient's record. Saving dates it today.
class frmSafety : public QDialog {
    Q_OBJECT
public:
    frmSafety(Services& services, Database& db, int patientId, bool female, QWidget* parent = nullptr);

    SafetyPanel* panel() const { return m_panel; }
    void cmdSave_Click();

private:
    Services& m_services;
    Database& m_db;
    int m_patientId;
    SafetyPanel* m_panel;
};
