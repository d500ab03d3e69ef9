#pragma once

#include "supplements/ScheduleSlots.h"

#include <QDialog>
#include <array>

class Database;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TabSheetOutput;
struct Services;

struct SchedulerContext {
    SchedulerContext(Services& s, Database& database, SupplementState& state, TabSheetOutput& tabSheets)
        : services(s), db(database), supplements(state), tabSheetOutput(tabSheets) {}

    Services& services;
    Database& db;
    SupplementState& supplements;
    TabSheetOutput& tabSheetOutput;
    int patientId = 0;
    int surveyId = 0;
    bool viewOnly = false; // a stored survey: its stored schedule, read only
    bool notInTour = true;
};

// "Nudgely Scheduler": the supplements chosen for a survey, each with its dosage, stored
// once as the patient's schedule; or, for a stored survey, the schedule stored for it.
class frmSupScheduler2 : public QDialog {
    Q_OBJECT
public:
    static constexpr int RowCount = 15;

    explicit frmSupScheduler2(SchedulerContext context, QWidget* parent = nullptr);

    // Rows from the chosen slots (a new schedule): done before load.
    void fillFromSlots();
    // A new choice of supplements while open: every row is filled again from the slots.
    void refillFromSlots();
    // The schedule is stored (or a stored one is on view): nothing here can be lost.
    bool isStored() const;
    // Whoever closes this screen asks first: an unsaved schedule asks the user, as Cancel does.
    bool mayClose();
    // Reads a stored schedule when viewing, resets the slots' refill dates and enables the
    // rows. False when a viewed survey has no schedule: the message is shown and the screen
    // is not to be shown.
    bool load();

    void cmdSetDoseSch_Click(int i);
    void cmdSendtoVM_Click();
    void cmdPrintTabSheet_Click();
    void cmdReport_Click();
    void cmdCancel_Click();

    QLineEdit* nameBox(int i) const { return m_txtsupname[size_t(i)]; }
    QPushButton* doseButton(int i) const { return m_cmdSetDoseSch[size_t(i)]; }
    QCheckBox* tabBox(int i) const { return m_chkTab[size_t(i)]; }

signals:
    void scheduleStored();
    // "Print Report": the patient report of this survey's schedule.
    void reportRequested();
    // Cancel once the schedule is stored: the survey window closes too.
    void closeSurveyRequested();

protected:
    void reject() override;

private:
    void PrepForm();
    void closeRow(int i);
    void openRow(int i);
    void hideOwners(bool hide);

    SchedulerContext m_context;
    std::array<QLineEdit*, RowCount> m_txtsupname{};
    std::array<QString, RowCount> m_txtvitdesc{};
    std::array<QPushButton*, RowCount> m_cmdSetDoseSch{};
    std::array<QCheckBox*, RowCount> m_chkTab{};
    QCheckBox* m_chkAsk;
    QPushButton* m_cmdSendtoVM;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdReport;
};
