#pragma once

#include "patients/PatientHandover.h"
#include "patients/Patients.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TxtPhone;
struct Session;

// "Enroll Patient": adds a patient (EditingPatient false) or edits the current one, puts
// the patient into the session and hands over by CallerMode.
class frmptenroll : public QDialog {
    Q_OBJECT
public:
    frmptenroll(Session& s, PatientHandover handover, QWidget* parent = nullptr);

    // Fills every control from a patient (the browser's edit mode).
    void fillFrom(const PatientRecord& patient);

    void cmdSave_Click();
    void cmdCancel_Click();

private:
    PatientRecord fromControls() const;

    Session& m_session;
    PatientHandover m_handover;
    bool m_editing;
    QLineEdit* m_txtPtname;
    TxtPhone* m_txtPhone;
    QRadioButton* m_optFemale;
    QRadioButton* m_optMale;
    QRadioButton* m_optChild;
    QRadioButton* m_optGeneral;
    QRadioButton* m_optSenior;
    QCheckBox* m_chkVeg;
    QPushButton* m_cmdSave;
    QPushButton* m_cmdCancel;
};
