/*
 * Shows the supplements of one survey as RowCount rows and lets each one's dosage be set, its tab
 * sheet printed, and the whole schedule stored. Each row's name box, dose button and tab check box
 * share an index with a ScheduleSlot in m_context.supplements. The dose button edits that slot
 * through frmDoseSch. Saving turns the named rows and their slots into ScheduleRecords, passes
 * them through the dose and interaction checks, and stores them. The disabled Save button then
 * serves as the "stored" flag that the other handlers read. In view-only mode, load fills the rows
 * from records already stored for the survey.
 */
#include "supplements/frmSupScheduler2.h"

#include "controls/ScreenKit.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "supplements/DoseCalc.h"
#include "supplements/DoseCheck.h"
#include "supplements/Interactions.h"
#include "supplements/ScheduleStore.h"
#include "supplements/TabSheets.h"
#include "supplements/frmDoseSch.h"
#include "survey/DialogLook.h"
#include "survey/SurveyStore.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmSupScheduler2");
// Row i goes to grid row i % 5 and column i / 5; for example, row 7 lands in row 2 of column 1.
constexpr int kRowsPerColumn = 5;

} // namespace

frmSupScheduler2::frmSupScheduler2(SchedulerContext context, QWidget* parent)
    : QDialog(parent), m_context(context), m_chkAsk(new QCheckBox(QStringLiteral("&Ask Where to Print Tabsheets"))),
      m_cmdSendtoVM(ScreenKit::button(QStringLiteral("cmdSendtoVM"), QStringLiteral("&Save Schedule"))),
      m_cmdOK(ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("Print &TabSheets"))),
      m_cmdReport(ScreenKit::button(QStringLiteral("cmdReport"), QStringLiteral("Print &Report"))) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Nudgely Scheduler"));
    DialogLook::noCloseBox(this);
    m_chkAsk->setObjectName(QStringLiteral("chkAsk"));
    // Report only makes sense once a schedule exists, so it is enabled after a save or a view-only
    // load that found rows.
    m_cmdReport->setEnabled(false);

    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(18);
    rows->setVerticalSpacing(8);
    for (int i = 0; i < RowCount; ++i) {
        auto* box = new QGroupBox;
        box->setObjectName(QStringLiteral("row%1").arg(i));
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(8, 6, 8, 6);
        auto* name = new QLineEdit;
        name->setObjectName(QStringLiteral("txtsupname%1").arg(i));
        name->setReadOnly(true);
        name->setMinimumWidth(200);
        auto* dose = ScreenKit::button(QStringLiteral("cmdSetDoseSch%1").arg(i), QStringLiteral("Set Dosage Schedule"));
        dose->setMinimumWidth(dose->sizeHint().width());
        auto* tab = new QCheckBox(QStringLiteral("Print Tab Sheet"));
        tab->setObjectName(QStringLiteral("chkTab%1").arg(i));
        tab->setChecked(true);
        auto* label = new QLabel(QStringLiteral("Supplement Name"));
        label->setBuddy(name);
        grid->addWidget(label, 0, 0, 1, 2);
        grid->addWidget(name, 1, 0, 1, 2);
        grid->addWidget(dose, 2, 0);
        grid->addWidget(tab, 2, 1);
        rows->addWidget(box, i % kRowsPerColumn, i / kRowsPerColumn);
        m_txtsupname[size_t(i)] = name;
        m_cmdSetDoseSch[size_t(i)] = dose;
        m_chkTab[size_t(i)] = tab;
        // i is captured by value, so each button opens the dosage of its own row.
        connect(dose, &QPushButton::clicked, this, [this, i] { cmdSetDoseSch_Click(i); });
    }

    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    auto* bottom = ScreenKit::buttonRow({m_cmdSendtoVM, m_cmdOK, m_cmdReport, cancel});
    bottom->insertWidget(0, m_chkAsk);
    auto* layout = ScreenKit::scrollingFrame(this, ScreenKit::title(QStringLiteral("Nudgely Scheduler")));
    layout->addLayout(rows, 1);
    layout->addLayout(bottom);

    connect(m_cmdSendtoVM, &QPushButton::clicked, this, &frmSupScheduler2::cmdSendtoVM_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmSupScheduler2::cmdPrintTabSheet_Click);
    connect(m_cmdReport, &QPushButton::clicked, this, &frmSupScheduler2::cmdReport_Click);
    connect(cancel, &QPushButton::clicked, this, &frmSupScheduler2::cmdCancel_Click);
    ScreenKit::keyboard(this, nullptr, cancel);
}

// Marks a row as unused. Its text is kept, so callers clear the name first when it must read as
// empty.
void frmSupScheduler2::closeRow(int i) {
    QLineEdit* name = m_txtsupname[size_t(i)];
    name->setEnabled(false);
    name->setStyleSheet(QStringLiteral("background: black;")); // not in use
    m_cmdSetDoseSch[size_t(i)]->setEnabled(false);
    m_chkTab[size_t(i)]->setEnabled(false);
    m_chkTab[size_t(i)]->setChecked(false);
}

// Returns a row to an empty, usable state. The dose button is left to PrepForm, which enables it
// only for rows that end up with a name.
void frmSupScheduler2::openRow(int i) {
    QLineEdit* name = m_txtsupname[size_t(i)];
    name->clear();
    name->setEnabled(true);
    name->setStyleSheet(QString());
    m_txtvitdesc[size_t(i)].clear();
    m_chkTab[size_t(i)]->setEnabled(true);
    m_chkTab[size_t(i)]->setChecked(true);
}

// The order matters: openRow clears every row, fillFromSlots names the selected ones, and PrepForm
// then closes the rows left empty.
void frmSupScheduler2::refillFromSlots() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("PrepForm"), [&] {
        for (int i = 0; i < RowCount; ++i)
            openRow(i);
        fillFromSlots();
        PrepForm();
    });
}

// Save is disabled only after a successful store or when view-only loads stored rows, so its state
// serves as the "stored" flag. Re-enabling it elsewhere would make a stored schedule look unsaved.
bool frmSupScheduler2::isStored() const {
    return !m_cmdSendtoVM->isEnabled();
}

bool frmSupScheduler2::mayClose() {
    if (isStored())
        return true;
    return m_context.services.messages.askYesNo(
        QStringLiteral("If you cancel without saving you will not be able to ") +
            QStringLiteral("print reports for this survey.  Are you sure?"),
        ErrorTrap::ProductTitle, MsgIcon::Question);
}

// Expects the rows to be open already, because it never re-enables a tab box; it only disables the
// box for a selected slot that has no tab sheet.
void frmSupScheduler2::fillFromSlots() {
    const ScheduleSlotArray& slots_ = m_context.supplements.ScheduleSlots;
    for (int i = 0; i < RowCount; ++i) {
        const ScheduleSlot& slot = slots_[size_t(i)];
        if (!slot.Selected) {
            m_txtsupname[size_t(i)]->clear();
            closeRow(i);
            continue;
        }
        m_txtsupname[size_t(i)]->setText(slot.Vit);
        m_txtvitdesc[size_t(i)] = slot.VitDesc;
        if (slot.Tabsheet.trimmed().isEmpty()) {
            m_chkTab[size_t(i)]->setEnabled(false);
            m_chkTab[size_t(i)]->setChecked(false);
        }
    }
}

// A false result means view-only found nothing stored and the dialog should not stay. When
// notInTour is false, nothing is loaded, PrepForm does not run, and the result is true.
bool frmSupScheduler2::load() {
    bool keep = true;
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("form_load"), [&] {
        if (!m_context.notInTour)
            return;
        ScheduleSlotArray& slots_ = m_context.supplements.ScheduleSlots;
        if (m_context.viewOnly) {
            const QList<ScheduleRecord> rows = ScheduleStore::ForSurvey(m_context.db, m_context.surveyId);
            if (rows.isEmpty()) {
                m_context.services.messages.show(QStringLiteral("Supplements not scheduled for this survey. ") +
                                                     QLatin1Char('\r') + QStringLiteral("Please create a new survey."),
                                                 ErrorTrap::ProductTitle, MsgIcon::Information);
                keep = false;
            }
            // More rows than the screen holds are not shown; only other writers make them.
            for (int n = 0; n < rows.size() && n < RowCount; ++n) {
                const ScheduleRecord& r = rows[n];
                m_txtsupname[size_t(n)]->setText(r.Supplement);
                m_txtvitdesc[size_t(n)] = r.VitInfo;
                // The slot takes the stored tab sheet so that printing, which reads the slots,
                // finds it; a blank one leaves the slot's value as it was.
                const bool hasTab = !r.Tabsheet.trimmed().isEmpty();
                if (hasTab)
                    slots_[size_t(n)].Tabsheet = r.Tabsheet;
                m_chkTab[size_t(n)]->setEnabled(hasTab);
                m_chkTab[size_t(n)]->setChecked(hasTab);
            }
            if (!rows.isEmpty()) {
                // This also makes isStored true, so PrepForm keeps the dose buttons off.
                m_cmdSendtoVM->setEnabled(false);
                m_cmdReport->setEnabled(true);
            }
        }
        PrepForm();
        // An invalid expdate tells cmdSendtoVM_Click to figure a one-bottle date, so a slot whose
        // dosage is never opened still gets a date.
        for (int i = 0; i < RowCount; ++i)
            slots_[size_t(i)].expdate = QDateTime();
    });
    return keep;
}

// A row with an empty name is closed. A named row can open its dosage only while the schedule is
// editable, that is, not view-only and not yet stored.
void frmSupScheduler2::PrepForm() {
    for (int i = 0; i < RowCount; ++i) {
        if (m_txtsupname[size_t(i)]->text().isEmpty())
            closeRow(i);
        else
            m_cmdSetDoseSch[size_t(i)]->setEnabled(!m_context.viewOnly && !isStored());
    }
}

void frmSupScheduler2::hideOwners(bool hide) {
    // This is the top-level window of the parent, and it is null without a parent, so only this
    // dialog is then hidden and shown.
    QWidget* survey = parentWidget() ? parentWidget()->window() : nullptr;
    if (hide) {
        setVisible(false);
        if (survey)
            survey->setVisible(false);
    } else {
        // The owner is shown first and this dialog last, raised and activated, so the scheduler
        // ends up above the survey.
        if (survey)
            survey->setVisible(true);
        setVisible(true);
        raise();
        activateWindow();
    }
}

void frmSupScheduler2::cmdSetDoseSch_Click(int i) {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdSetDoseSch_Click"), [&] {
        // A stored schedule is what the reminders and reports read: a dosage changed now
        // would show on screen but never reach them.
        if (isStored()) {
            m_context.services.messages.show(
                QStringLiteral("This schedule is stored; its dosages can no longer be changed here."),
                ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        // Records in the shared context which slot is being edited, before the dialog opens.
        m_context.supplements.CurrentSlot = i;
        hideOwners(true);
        {
            frmDoseSch dose(m_context.services, m_context.supplements.ScheduleSlots[size_t(i)], this);
            dose.exec();
        }
        hideOwners(false);
    });
}

void frmSupScheduler2::cmdSendtoVM_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdSendtoVM_Click"), [&] {
        ScheduleSlotArray& slots_ = m_context.supplements.ScheduleSlots;
        const QDate today = m_context.services.clock.today();
        QList<ScheduleRecord> rows;
        for (int i = 0; i < RowCount; ++i) {
            // Unnamed rows are unused and produce no record.
            if (m_txtsupname[size_t(i)]->text().isEmpty())
                continue;
            ScheduleSlot& slot = slots_[size_t(i)];
            // A supplement whose dosage was never opened: one bottle at its catalogue dosage.
            if (!slot.expdate.isValid() && slot.BotCount != 0)
                slot.expdate = DoseCalc::FigureDate(today, 1, slot.BotCount, slot.Numperday, slot.Timesperday)
                                   .value_or(QDateTime());
            ScheduleRecord r;
            r.PatID = m_context.patientId;
            r.SurID = m_context.surveyId;
            r.Supplement = m_txtsupname[size_t(i)]->text();
            r.VitInfo = m_txtvitdesc[size_t(i)];
            r.BotCount = slot.BotCount;
            r.Numperday = slot.Numperday;
            r.Timesperday = slot.Timesperday;
            r.Instructions = slot.Instructions;
            r.expdate = slot.expdate;
            r.Tabsheet = slot.Tabsheet;
            r.UA = slot.UA;
            r.BF = slot.BF;
            r.TenAM = slot.TenAM;
            r.Lunch = slot.Lunch;
            r.ThreePM = slot.ThreePM;
            r.Supper = slot.Supper;
            r.SevenPM = slot.SevenPM;
            r.BS = slot.BS;
            rows.append(r);
        }
        // Checked against the patient's other current supplements; going back stores nothing.
        if (!DoseCheck::ConfirmSchedule(m_context.services, m_context.db, m_context.patientId, rows,
                                        m_context.surveyId))
            return;
        if (!Interactions::ConfirmProducts(m_context.services, m_context.db, m_context.patientId,
                                           Interactions::productsOf(rows)))
            return;
        try {
            ScheduleStore::Store(m_context.db, rows);
        } catch (const PatientGone&) {
            m_context.services.messages.show(
                QStringLiteral("This patient's record no longer exists; the schedule was not saved."),
                ErrorTrap::ProductTitle, MsgIcon::Exclamation);
            return;
        }
        m_context.services.messages.show(QStringLiteral("Information stored for Reminder."), ErrorTrap::ProductTitle,
                                         MsgIcon::Information);
        // After a store, reports become possible, Save turns off (so isStored is now true), and no
        // dosage can be changed.
        m_cmdReport->setEnabled(true);
        m_cmdSendtoVM->setEnabled(false);
        for (QPushButton* dose : m_cmdSetDoseSch)
            dose->setEnabled(false);
        emit scheduleStored();
    });
}

void frmSupScheduler2::cmdPrintTabSheet_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdPrintTabSheet_Click"), [&] {
        QStringList names;
        for (int i = 0; i < RowCount; ++i)
            if (m_chkTab[size_t(i)]->isChecked())
                names << m_context.supplements.ScheduleSlots[size_t(i)].Tabsheet;
        TabSheets::PrintPDF(m_context.services, m_context.tabSheetOutput, names, m_chkAsk->isChecked(), this);
    });
}

void frmSupScheduler2::cmdReport_Click() {
    // The report itself is produced by whoever receives reportRequested.
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdReport_Click"), [&] { emit reportRequested(); });
}

void frmSupScheduler2::cmdCancel_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdCancel_click"), [&] {
        // With the schedule stored, Cancel closes without asking and also asks for the survey to
        // close.
        if (isStored()) {
            QDialog::reject();
            emit closeSurveyRequested();
            return;
        }
        // Unsaved: the dialog closes only after a Yes, and the survey is not asked to close.
        if (mayClose())
            QDialog::reject();
    });
}

// cmdCancel_Click calls QDialog::reject directly, not this override, so routing Escape through it
// does not recurse.
void frmSupScheduler2::reject() {
    // Escape is Cancel, with its question.
    cmdCancel_Click();
}
