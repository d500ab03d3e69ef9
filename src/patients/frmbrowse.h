#pragma once

#include "patients/PatientHandover.h"
#include "patients/Patients.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;
struct Session;

// "Patient Browse": the one screen through which the user picks a patient. CallerMode says
// what happens to the patient picked; with CallerMode "ReviewSurv" it lists the surveys
// saved for review instead. In delete mode ("Patient Deletions") OK deletes the patient.
class frmbrowse : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Choose, Delete };

    frmbrowse(Session& s, Mode mode, PatientHandover handover, QWidget* parent = nullptr);

    // Fills the list once the window is up (100 ms after it is made).
    void Datafire();
    void cmdLikeSearch_Click();
    void CmdLnameSearch_Click();
    void cmdReset_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    bool isDeleteMode() const { return m_mode == Mode::Delete; }
    bool isReviewMode() const { return m_review; }
    QTableView* grid() const { return m_grid; }
    // Rows listed; -1 before the list was first filled.
    int rowCount() const { return m_filled ? static_cast<int>(m_rows.size()) : -1; }

    // Grid columns, by position.
    enum Column { ColId, ColPtid, ColName, ColPhone, ColSex, ColAge, ColVeg, ColSurId };

private:
    void runQuery(std::function<PatientList()> query);
    void fill(const PatientList& rows, int currentRow);
    void rowChanged(int row);
    std::optional<PatientRecord> currentPatient() const;
    void choose(const PatientRecord& p);
    void deletePatient(const PatientRecord& p);

    Session& m_session;
    Mode m_mode;
    PatientHandover m_handover;
    bool m_review;
    bool m_filled = false;
    PatientList m_rows;
    std::function<PatientList()> m_query; // the list on screen, run again after a deletion

    QLabel* m_ISAniLabel1;
    QTableView* m_grid;
    QStandardItemModel* m_model;
    QLineEdit* m_txtSearch;
    QPushButton* m_cmdLnameSearch;
    QPushButton* m_cmdLikeSearch;
    QPushButton* m_cmdReset;
    QLineEdit* m_txtptsex;
    QLineEdit* m_txtptage;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
    QTimer* m_datafire;
};
