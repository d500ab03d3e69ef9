#pragma once

#include "patients/PatientContext.h"
#include "patients/PatientFlow.h"
#include "patients/Patients.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SafetyPanel;
class TxtPhone;

// "Enroll Patient": adds a patient (EditingPatient false) or edits the current one, puts
// the patient into the current patient and tells the opener what follows by CallerMode.
class frmptenroll : public QDialog {
    Q_OBJECT
public:
    explicit frmptenroll(PatientContext context, QWidget* parent = nullptr);

    // Fills every control from a patient (the browser's edit mode).
    void fillFrom(const PatientRecord& patient);

    void cmdSave_Click();
    void cmdCancel_Click();

signals:
    // The patient was saved and is now the current patient.
    void patientChosen(const PatientRecord& patient, const PatientHandoff& next);

private:
    PatientRecord fromControls() const;

    PatientContext m_context;
    bool m_editing;
    QLineEdit* m_txtPtname;
    TxtPhone* m_txtPhone;
    QRadioButton* m_optFemale;
    QRadioButton* m_optMale;
    QRadioButton* m_optChild;
    QRadioButton* m_optGeneral;
    QRadioButton* m_optSenior;
    QCheckBox* m_chkVeg;
    SafetyPanel* m_safety;
    QPushButton* m_cmdSave;
    QPushButton* m_cmdCancel;
};
