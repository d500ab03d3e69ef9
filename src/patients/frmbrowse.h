#pragma once

#include "patients/PatientContext.h"
#include "patients/PatientFlow.h"
#include "patients/Patients.h"
#include "survey/SurveyAnswers.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class RowModel;

// "Patient Browse": the one screen through which the user picks a patient. CallerMode says
// what happens to the patient picked; with CallerMode "ReviewSurv" it lists the surveys
// saved for review instead. In delete mode ("Patient Deletions") OK deletes the patient.
class frmbrowse : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Choose, Delete };

    frmbrowse(PatientContext context, Mode mode, QWidget* parent = nullptr);

    // Fills the list once the window is up (100 ms after it is made).
    void Datafire();
    void cmdLikeSearch_Click();
    void CmdLnameSearch_Click();
    void cmdReset_Click();
    void cmdOK_Click();
    // "Survey on a Tablet": OK, and the new survey is answered on a tablet.
    void cmdTablet_Click();
    void cmdCancel_Click();

    bool isDeleteMode() const { return m_mode == Mode::Delete; }
    bool isReviewMode() const { return m_review; }
    QTableView* grid() const { return m_grid; }
    // Rows listed; -1 before the list was first filled.
    int rowCount() const { return m_filled ? static_cast<int>(m_rows.size()) : -1; }

    // Grid columns, by position; the review list shows the survey date in the phone's place.
    enum Column { ColName, ColPhone };

signals:
    // The patient chosen is now the current patient; next says what the opener does.
    void patientChosen(const PatientRecord& patient, const PatientHandoff& next);
    // Review list: the survey waiting for review, as stored (answers and complaint lines).
    void reviewSurveyChosen(const PatientRecord& patient, const SurveyAnswers& survey);

private:
    void runQuery(std::function<PatientList()> query);
    void fill(const PatientList& rows, int currentRow);
    void rowChanged(int row);
    std::optional<PatientRecord> currentPatient() const;
    void choose(const PatientRecord& p);
    void deletePatient(const PatientRecord& p);

    PatientContext m_context;
    Mode m_mode;
    bool m_review;
    bool m_filled = false;
    PatientList m_rows;
    std::function<PatientList()> m_query; // the list on screen, run again after a deletion

    QLabel* m_ISAniLabel1;
    QTableView* m_grid;
    RowModel* m_model;
    QLineEdit* m_txtSearch;
    QPushButton* m_cmdLnameSearch;
    QPushButton* m_cmdLikeSearch;
    QPushButton* m_cmdReset;
    QLineEdit* m_txtptsex;
    QLineEdit* m_txtptage;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdTablet;
    bool m_onTablet = false;
    QPushButton* m_cmdCancel;
    QTimer* m_datafire;
};
