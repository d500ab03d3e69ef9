#pragma once

#include "supplements/ScheduleSlots.h"
#include "supplements/ScheduleStore.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class Database;
class DosePanel;
class QLabel;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QStackedWidget;
class TabSheetOutput;
struct CatalogueProduct;
struct PatientState;
struct Services;

// One supplement on the wizard's list, as it will be stored.
struct WizardEntry {
    QString name;
    QString description;
    int bottleSize = 0;
    int pills = 0;
    int doses = 0;
    QString instructions;
    QDateTime refillDate;
    std::array<QString, 8> times; // Upon Arising ... Before Sleep

    friend bool operator==(const WizardEntry&, const WizardEntry&) = default;
};

// The SupSch row of an entry: the wizard's rows belong to no survey and carry no tab sheet.
ScheduleRecord WizardRecord(const WizardEntry& entry, int patientId);
// The wizard report's row of an entry, in the report's own names.
WizardReportRow WizardReportRowOf(const WizardEntry& entry);

// "Supplement Wizard": schedules supplements for a patient without a survey. Step 1 picks
// the patient, step 2 a supplement and its dosage, step 3 prints its tab sheet and adds it
// to the list, step 4 goes round again; Finish stores the list for the refill reminder.
class frmSupWiz : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxEntries = 10;

    struct ChosenPatient {
        int id = 0;
        QString name;
    };
    // Enrols a new patient (newPatient) or opens the patient browser, over the given window;
    // the patient now current, or nothing when the user cancelled.
    using PatientChooser = std::function<std::optional<ChosenPatient>(bool newPatient, QWidget* over)>;

    struct Context {
        Services& services;
        Database& db;
        PatientState& patient;
        SupplementState& supplements; // the wizard report's rows
        TabSheetOutput& tabSheets;
        int productSelection = 0;
        PatientChooser choosePatient;
    };

    explicit frmSupWiz(Context context, QWidget* parent = nullptr);

    void cmdselectpt_Click();
    void cmdselectSup_Click();
    void cmdPrintTabSheet_Click();
    void cmdAddSup_Click();
    void cmdAddNew_Click();
    void SupWiz_WizardComplete();
    void cmdCancel_Click();
    void cmdBack_Click();
    void cmdNext_Click();

    // Fills step 2 from a catalogue row, as the supplement browser hands it over.
    void takeSupplement(const CatalogueProduct& product);

    int step() const; // 1 to 4
    const QList<WizardEntry>& entries() const { return m_entries; }
    DosePanel* dosePanel() const { return m_panel; }

signals:
    // "Would you like to print the report now" answered Yes: the rows are in the session's
    // wizard report rows until this returns; the Report Printer opens here for "WizReport".
    void printReportRequested();

protected:
    void done(int result) override;

private:
    void setPatient(const ChosenPatient& patient);
    void goTo(int index);
    void updateButtons();
    void clearSupplement();

    Context m_context;
    std::optional<ChosenPatient> m_patient;
    QList<WizardEntry> m_entries;
    bool m_addedHere = false; // an entry was added since step 3 was entered
    QString m_txtvitdesc;     // the chosen supplement's description and tab sheet, not shown
    QString m_txtTabname;

    QLabel* m_title;
    QStackedWidget* m_pages;
    QPushButton* m_cmdselectpt;
    QPushButton* m_cmdSelectSup;
    QLineEdit* m_txtsupname;
    DosePanel* m_panel;
    QCheckBox* m_chkAsk;
    QPushButton* m_cmdPrintTabSheet;
    QPushButton* m_cmdAddSup;
    QPushButton* m_cmdAddNew;
    QLabel* m_listed;
    QPushButton* m_cmdBack;
    QPushButton* m_cmdNext;
    QPushButton* m_cmdFinish;
    QPushButton* m_cmdCancel;
};
