#pragma once

#include "patients/SafetyProfile.h"
#include "supplements/ScheduleSlots.h"

#include <QDialog>
#include <QStringList>
#include <array>
#include <memory>

class Database;
class IngredientIndex;
class QLabel;
class QLineEdit;
class QPushButton;
struct AnalysisState;
struct CatalogueProduct;
struct Services;

// What the results screen is opened with.
struct ResultsContext {
    ResultsContext(Services& s, Database& database, AnalysisState& a, SupplementState& state)
        : services(s), db(database), analysis(a), supplements(state) {}

    Services& services;
    Database& db;
    AnalysisState& analysis; // the scored and tallied survey
    SupplementState& supplements;
    int patientVegetarian = 0;
    int productSelection = 0;
    bool notInTour = true;
    // The warning signs the survey answered 2 or 3 (ReferralSigns::found): shown above the rows.
    QStringList referralSigns;
    QStringList referralToday; // signs the banner says to act on today
    // Whose safety profile the rows are checked against; 0 checks nothing.
    int patientId = 0;
};

// "Survey Results": the two concerns, the first five primary-link and ten secondary-link
// supplements for the patient's diet and the clinic's product lines, and the clinician's
// choice of supplements to schedule. Left only through "Selection Complete".
class frmSurveySays2 : public QDialog {
    Q_OBJECT
public:
    explicit frmSurveySays2(ResultsContext context, QWidget* parent = nullptr);
    ~frmSurveySays2() override;

    // The rows as shown (slots 0-14 to be), before "Selection Complete" hands them on.
    const ScheduleSlot& row(int i) const { return m_rows[size_t(i)]; }
    QLineEdit* nameBox(int i) const { return m_txtsups[size_t(i)]; }

    void cmdselect_Click(int i);
    void cmdChange_Click(int i);
    void cmdHelp_Click(int i);
    void cmdOK_Click();
    // A supplement chosen for row i ("Change" or "Add"): shown in red and selected.
    void putSupplement(int i, const CatalogueProduct& product);

signals:
    // The chosen supplements are in the schedule slots: the scheduler takes over.
    void selectionComplete();

protected:
    void reject() override;
    void done(int result) override;

private:
    void FillResults();
    void showRow(int i);
    void ColourResultRow(int i, int supType, int vegetarian);
    // "avoid" red, "caution" amber on the row's "?", which tells why.
    void markSafety(int i);

    ResultsContext m_context;
    std::array<ScheduleSlot, ResultRowCount> m_rows{};
    std::array<bool, ResultRowCount> m_changed{}; // put in through "Change"/"Add": shown in red
    bool m_cleaned = false;
    SafetyProfile m_safety;
    std::shared_ptr<const IngredientIndex> m_ingredients;

    QLabel* m_lblTGOne;
    QLabel* m_lblTGTwo;
    QLabel* m_lblPref;
    QLabel* m_lblVeg;
    QLabel* m_lblReferral;
    std::array<QLabel*, ResultRowCount> m_txtSupType{};
    std::array<QLabel*, ResultRowCount> m_txtVeg{};
    std::array<QLineEdit*, ResultRowCount> m_txtsups{};
    std::array<QPushButton*, ResultRowCount> m_cmdselect{};
    std::array<QPushButton*, ResultRowCount> m_cmdChange{};
    std::array<QPushButton*, ResultRowCount> m_cmdHelp{};
};
