#pragma once

#include <QDateTime>
#include <QString>
#include <array>

struct CatalogueProduct;

// One supplement on its way from the results screen to the scheduler: a copy of its catalogue
// row plus what the dosage schedule changes.
struct ScheduleSlot {
    bool Selected = false;
    int VitID = 0;
    QString Vit;
    QString VitDesc;
    int Numperday = 0;   // pills per dose (the catalogue's VitsperDay)
    int Timesperday = 0; // doses per day (the catalogue's NumberperDay)
    QString Instructions;
    QDateTime expdate; // refill date; null until the dosage schedule works it out
    int Alert = 0;     // 1: a clinical note comes first
    QString AlertText;
    int Vegetarian = 0;
    int SupType = 0; // 0 Corvane, 1 Phytora
    QString supbotquans;
    int BotCount = 0; // the chosen bottle size (the catalogue's DefBotQuan)
    QString CrgInfo;
    QString UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS;
    QString Tabsheet; // empty: no tab sheet

    friend bool operator==(const ScheduleSlot&, const ScheduleSlot&) = default;
};

inline constexpr int ScheduleSlotCount = 16;
// Rows 0-4 of the results screen are slots 0-4, rows 5-14 slots 5-14; slot 15 is spare.
inline constexpr int ResultRowCount = 15;
using ScheduleSlotArray = std::array<ScheduleSlot, ScheduleSlotCount>;

// Puts a catalogue row into a slot. Every field is taken, a missing one as empty or 0, so a
// reused slot keeps nothing of the product it held before (no other product's tab sheet or
// note). A missing Alert counts as no note. Selected and expdate stay as they are.
void CopyCatalogueRow(ScheduleSlot& slot, const CatalogueProduct& product);

// After a new choice of supplements: each chosen slot whose product was chosen before as
// well takes back the dosage set for it then (pills, doses, bottle, instructions, refill date
// and the times of day), wherever it stands now.
void KeepDosages(const ScheduleSlotArray& before, ScheduleSlotArray& now);

// A row of the supplement wizard's report, under the report's list names.
struct WizardReportRow {
    QString SelSup;                 // supplement name
    QString PtSupInfo;              // what it is for
    QString SupInst;                // instructions
    std::array<QString, 8> times{}; // rptUA, rptBF, rptTenAM, rptLunch, rptThreePM, rptSupper, rptSevenPM, rptBS

    friend bool operator==(const WizardReportRow&, const WizardReportRow&) = default;
};
inline constexpr int WizardReportCapacity = 100;

// The slots and the indexes the supplement screens share.
struct SupplementState {
    ScheduleSlotArray ScheduleSlots{};
    int CurrentSlot = 0;
    int SelectedVitID = 0;
    int ChangeSlotIndex = 0;
    // The rows of the wizard's report, from row 0, filled as the wizard finishes and
    // cleared once its report is done.
    std::array<WizardReportRow, WizardReportCapacity> WizardReportRows{};

    // Rows 0 to 15 back to empty, as after every wizard report.
    void ClearWizardReportRows() {
        for (int i = 0; i <= 15; ++i)
            WizardReportRows[size_t(i)] = {};
    }

    void clearSupplements() { *this = SupplementState(); }
};
