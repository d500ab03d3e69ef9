#pragma once

#include "supplements/ScheduleStore.h"

#include <QDialog>
#include <functional>
#include <optional>

class Database;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class RowModel;
struct Services;

// "Patient Supplement Schedule Viewer": one patient's scheduled supplements whose refill
// dates fall in a range. Only reads.
class frmSchBrowse : public QDialog {
    Q_OBJECT
public:
    struct ChosenPatient {
        int id = 0;
        QString name;
    };
    // Opens the patient browser over this screen; nothing when the user cancelled.
    using PatientChooser = std::function<std::optional<ChosenPatient>(QWidget* over)>;

    frmSchBrowse(Services& s, Database& db, PatientChooser choosePatient, QWidget* parent = nullptr);

    void cmdBrowse_Click();
    void cmdOK_Click();
    void setPatient(const ChosenPatient& patient);

    QDateEdit* fromDate() const { return m_txtfromdate; }
    QDateEdit* toDate() const { return m_txttodate; }
    QTableView* grid() const { return m_grid; }
    const QList<ScheduleBrowseRow>& rows() const { return m_rows; }

private:
    void showRow(int row);

    Services& m_services;
    Database& m_db;
    PatientChooser m_choosePatient;
    std::optional<ChosenPatient> m_patient;
    QList<ScheduleBrowseRow> m_rows;

    QLineEdit* m_Txtptname;
    QDateEdit* m_txtfromdate;
    QDateEdit* m_txttodate;
    QTableView* m_grid;
    RowModel* m_model;
    QPlainTextEdit* m_txtInstructions; // the supplement information (VitInfo)
    QPlainTextEdit* m_txtVitInfo;      // the instructions given to the patient
    QLineEdit* m_txtSurDate;
};
