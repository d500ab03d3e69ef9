#pragma once

#include "supplements/ScheduleSlots.h"

#include <QDialog>

class DosePanel;
struct Services;

// "Dosage Schedule Entry": the dosage of one chosen supplement. OK writes it into the slot,
// Cancel leaves the slot as it was; nothing is stored in the database here.
class frmDoseSch : public QDialog {
    Q_OBJECT
public:
    frmDoseSch(Services& s, ScheduleSlot& slot, QWidget* parent = nullptr);

    DosePanel* panel() const { return m_panel; }

    void cmdSave_Click();
    // "How Many Bottles Do I Need?"
    void openBottleWizard();

protected:
    void done(int result) override;

private:
    Services& m_services;
    ScheduleSlot& m_slot;
    DosePanel* m_panel;
};
