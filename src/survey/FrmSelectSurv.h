#pragma once

#include "survey/SurveyAnswers.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

struct Services;
class Database;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class RowModel;

// Lists one patient's completed surveys, oldest first, to pick one: to view it, or (with
// CallerMode "cmdbegdatebrowse" / "cmdenddatebrowse") to take its date. The opener makes the
// window and leaves it hidden; it shows itself, modal, once it finds a survey to list, and
// otherwise says so and closes.
class FrmSelectSurv : public QDialog {
    Q_OBJECT
public:
    FrmSelectSurv(Services& services, Database& db, int patientId, QString patientName, QString callerMode,
                  QWidget* parent = nullptr);

    // Fills the list once (100 ms after the window is made).
    void Datafire();
    void RowColChange(int row);
    void cmdOK_Click();
    void cmdCancel_Click();

    QTableView* grid() const { return m_datagrid1; }
    // The survey of the row moved to; 0 until the user moves to one.
    int currentSurveyId() const { return m_surveyId; }
    // Rows listed; -1 before the list was filled.
    int rowCount() const { return m_filled ? static_cast<int>(m_dates.size()) : -1; }

    enum Column { ColDate, ColPhone };

signals:
    // The patient has no completed survey, outside the date modes: the opener goes back to
    // the patient browser.
    void noPriorSurvey();
    // Date modes: the date of the survey picked; beginDate for "cmdbegdatebrowse".
    void dateChosen(const QDateTime& surveyDate, bool beginDate);
    // The survey picked, as stored.
    void surveyChosen(int surveyId, const SurveyAnswers& survey);

private:
    bool isDateMode() const;

    Services& m_services;
    Database& m_db;
    int m_patientId;
    QString m_patientName;
    QString m_callerMode;
    int m_surveyId = 0;
    bool m_filled = false;
    QList<QDateTime> m_dates; // by row

    QLabel* m_lblmsg;
    QTableView* m_datagrid1;
    RowModel* m_model;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
    QTimer* m_datafire = nullptr;
};
