#pragma once

#include "compare/SurveyComparison.h"
#include "patients/PatientState.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class Database;
class QLineEdit;
class QPushButton;
class QTableView;
class RowModel;
struct Services;

// The program's shared progress window, as the comparison reports to it; any part may be left empty.
struct ComparisonProgress {
    std::function<void(int flag)> ShowUpdateProgress; // 1 shows the window, 0 closes it
    std::function<void(const QString&)> SetUpdateMessage;
    std::function<void(int)> SetUpdateProgress;
};

// "Patient Survey Comparison": a patient's completed surveys between two of them, each with
// its primary and secondary concern and their totals, and the chart of them. Every survey is
// scored from its stored answers, so the comparison leaves the session alone: the survey being
// typed, the current patient and the analysis on screen stay as they were.
class frmCompSurv : public QDialog {
    Q_OBJECT
public:
    frmCompSurv(Services& services, Database& db, ComparisonProgress progress, QWidget* parent = nullptr);

    // "..." beside the patient: the patient browser, modal.
    void cmdBrowse_Click();
    // "..." beside a date: the patient's survey list, which puts the date picked in the box.
    void cmdbegdatebrowse_Click();
    void cmdenddatebrowse_Click();
    // "Query"
    void cmdOK_Click();
    // Shows the compared rows and enables what works on them.
    void Datafire();
    // "Show Me On A Chart"
    void cmdChart_Click();
    void cmdSaveTable_Click();
    void cmdCancel_Click();

    // The rows of the last "Query" (what _CompTotals held).
    const CompTotals& compTotals() const { return m_rows; }
    QTableView* grid() const { return m_datagrid1; }
    // The patient chosen here; it does not become the session's current patient.
    const PatientState& patient() const { return m_patient; }

    enum Column { ColDate, ColGroupOne, ColScoreOne, ColGroupTwo, ColScoreTwo };

private:
    void chooseDate(bool begin);
    void takeDate(const QDateTime& when, bool begin);
    void resultsGone();

    Services& m_services;
    Database& m_db;
    ComparisonProgress m_progress;
    PatientState m_patient;
    QDateTime m_from;
    QDateTime m_to;
    CompTotals m_rows;

    QLineEdit* m_Txtptname;
    QPushButton* m_cmdBrowse;
    QLineEdit* m_txtfromdate;
    QPushButton* m_cmdbegdatebrowse;
    QLineEdit* m_txttodate;
    QPushButton* m_cmdenddatebrowse;
    QTableView* m_datagrid1;
    RowModel* m_model;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
    QPushButton* m_cmdChart;
    QPushButton* m_cmdSaveTable;
};
