/*
 * A four-step dialog that builds a list of up to MaxEntries supplements, each with a dosage taken
 * from the DosePanel, for one chosen patient, and stores the whole list as schedule records. The
 * steps are pages of a QStackedWidget: goTo moves between them, and updateButtons sets Back, Next
 * and Finish from the page, the chosen patient, the list size and m_addedHere. The supplement
 * browser hands a catalogue row to takeSupplement, and cmdAddSup_Click turns the panel's values
 * into a WizardEntry and clears step 2. SupWiz_WizardComplete converts the entries with
 * WizardRecord, runs the dose and interaction confirmations and stores them. It then fills the
 * session's wizard report rows only while printReportRequested is emitted. done disarms the panel
 * whichever way the dialog closes.
 */
#include "supplements/frmSupWiz.h"

#include "analysis/Catalogue.h"
#include "controls/ScreenKit.h"
#include "core/CallerModes.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "patients/PatientState.h"
#include "supplements/DoseCheck.h"
#include "supplements/DosePanel.h"
#include "supplements/Interactions.h"
#include "supplements/TabSheets.h"
#include "supplements/frmWarning.h"
#include "supplements/frmsupbrowse.h"
#include "survey/DialogLook.h"
#include "survey/SurveyStore.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmSupWiz");
// The window title and heading until setPatient replaces both with the patient's name.
const QString kNoPatient = QStringLiteral("Plannova");

// These values are the stacked widget's page indices, because the pages are added in this order
// further down; step() reports them counted from 1.
enum Page { PagePatient, PageSupplement, PageTabSheet, PageAnother };

// A word-wrapped label; the layout it is added to takes ownership of it.
QLabel* note(const QString& text) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    return l;
}

} // namespace

// Copies an entry field by field; the record's survey and tab sheet fields keep whatever a default
// ScheduleRecord holds.
ScheduleRecord WizardRecord(const WizardEntry& e, int patientId) {
    ScheduleRecord r;
    r.PatID = patientId;
    r.Supplement = e.name;
    r.VitInfo = e.description;
    r.BotCount = e.bottleSize;
    r.Numperday = e.pills;
    r.Timesperday = e.doses;
    r.Instructions = e.instructions;
    r.expdate = e.refillDate;
    // Pointers in Upon Arising to Before Sleep order, so times[i] of the entry lands in the
    // matching record field; the order must match the one in which cmdAddSup_Click fills
    // entry.times.
    QString* times[8] = {&r.UA, &r.BF, &r.TenAM, &r.Lunch, &r.ThreePM, &r.Supper, &r.SevenPM, &r.BS};
    for (int i = 0; i < 8; ++i)
        *times[i] = e.times[size_t(i)];
    return r;
}

// Only the name, description, instructions and the eight times reach the report row; the counts,
// bottle size and refill date do not.
WizardReportRow WizardReportRowOf(const WizardEntry& e) {
    return {e.name, e.description, e.instructions, e.times};
}

frmSupWiz::frmSupWiz(Context context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_title(ScreenKit::title(kNoPatient)),
      m_pages(new QStackedWidget),
      m_cmdselectpt(ScreenKit::button(QStringLiteral("cmdselectpt"), QStringLiteral("Select Patient"))),
      m_cmdSelectSup(ScreenKit::button(QStringLiteral("cmdSelectSup"), QStringLiteral("Select Supplement"))),
      m_txtsupname(new QLineEdit), m_panel(new DosePanel(m_context.services, false)),
      m_chkAsk(new QCheckBox(QStringLiteral("Ask Where to Print Tabsheets"))),
      m_cmdPrintTabSheet(ScreenKit::button(QStringLiteral("cmdPrintTabSheet"), QStringLiteral("Print Tabsheet"))),
      m_cmdAddSup(ScreenKit::button(QStringLiteral("cmdAddSup"), QStringLiteral("Add to list."))),
      m_cmdAddNew(ScreenKit::button(QStringLiteral("cmdAddNew"), QStringLiteral("Add Another"))), m_listed(new QLabel),
      m_cmdBack(ScreenKit::button(QStringLiteral("cmdBack"), QStringLiteral("< Back"))),
      m_cmdNext(ScreenKit::button(QStringLiteral("cmdNext"), QStringLiteral("Next >"))),
      m_cmdFinish(ScreenKit::button(QStringLiteral("cmdFinish"), QStringLiteral("Finish"))),
      m_cmdCancel(ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))) {
    setObjectName(kModule);
    // The pages are built and wired inside the guard under the Form_Load name, as each click
    // handler below runs under its own name.
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("Form_Load"), [&] {
        setWindowTitle(kNoPatient);
        DialogLook::noCloseBox(this);
        m_pages->setObjectName(QStringLiteral("SupWiz"));
        m_txtsupname->setObjectName(QStringLiteral("txtsupname"));
        // The box only shows the catalogue choice: takeSupplement sets it and clearSupplement
        // empties it, and an empty box keeps Next off on step 2 and makes Add do nothing.
        m_txtsupname->setReadOnly(true);
        m_txtsupname->setFocusPolicy(Qt::NoFocus);
        m_chkAsk->setObjectName(QStringLiteral("chkAsk"));
        m_listed->setObjectName(QStringLiteral("lblListed"));
        for (QPushButton* b : {m_cmdselectpt, m_cmdSelectSup, m_cmdPrintTabSheet, m_cmdAddSup, m_cmdAddNew})
            b->setMinimumHeight(34);

        auto* patient = new QWidget;
        auto* patientLayout = new QVBoxLayout(patient);
        patientLayout->addWidget(note(QStringLiteral("Choose the patient the supplements are for: a new patient is "
                                                     "enrolled first, a known one is found in the patient list.")));
        patientLayout->addWidget(m_cmdselectpt, 0, Qt::AlignLeft);
        patientLayout->addStretch();

        auto* supplement = new QWidget;
        auto* supplementLayout = new QVBoxLayout(supplement);
        auto* name = new QHBoxLayout;
        name->addWidget(m_cmdSelectSup);
        auto* nameLabel = new QLabel(QStringLiteral("Supplement:"));
        nameLabel->setBuddy(m_txtsupname);
        name->addSpacing(12);
        name->addWidget(nameLabel);
        name->addWidget(m_txtsupname, 1);
        supplementLayout->addLayout(name);
        supplementLayout->addWidget(m_panel, 1);

        auto* tabSheet = new QWidget;
        auto* tabLayout = new QVBoxLayout(tabSheet);
        tabLayout->addWidget(note(QStringLiteral("Print the supplement's tab sheet for the patient if you wish, "
                                                 "then add the supplement to the list.")));
        tabLayout->addWidget(m_chkAsk);
        tabLayout->addWidget(m_cmdPrintTabSheet, 0, Qt::AlignLeft);
        tabLayout->addSpacing(12);
        tabLayout->addWidget(m_cmdAddSup, 0, Qt::AlignLeft);
        tabLayout->addStretch();

        auto* another = new QWidget;
        auto* anotherLayout = new QVBoxLayout(another);
        anotherLayout->addWidget(m_listed);
        anotherLayout->addWidget(note(QStringLiteral("Add another supplement, or choose Finish to store the list "
                                                     "for the refill reminder.")));
        anotherLayout->addWidget(m_cmdAddNew, 0, Qt::AlignLeft);
        anotherLayout->addStretch();

        m_pages->addWidget(patient);
        m_pages->addWidget(supplement);
        m_pages->addWidget(tabSheet);
        m_pages->addWidget(another);

        QHBoxLayout* buttons = ScreenKit::buttonRow({m_cmdBack, m_cmdNext, m_cmdFinish, m_cmdCancel});
        QVBoxLayout* body = ScreenKit::frame(this, m_title);
        body->addWidget(m_pages, 1);
        body->addLayout(buttons);
        resize(860, 560);

        // Print Tabsheet stays off until takeSupplement loads a supplement that has a tab sheet
        // name.
        m_cmdPrintTabSheet->setEnabled(false);
        // Read back and replaced with the supplement's name.
        ScreenKit::setCaptionChanges(m_cmdAddSup);

        connect(m_cmdselectpt, &QPushButton::clicked, this, &frmSupWiz::cmdselectpt_Click);
        connect(m_cmdSelectSup, &QPushButton::clicked, this, &frmSupWiz::cmdselectSup_Click);
        connect(m_cmdPrintTabSheet, &QPushButton::clicked, this, &frmSupWiz::cmdPrintTabSheet_Click);
        connect(m_cmdAddSup, &QPushButton::clicked, this, &frmSupWiz::cmdAddSup_Click);
        connect(m_cmdAddNew, &QPushButton::clicked, this, &frmSupWiz::cmdAddNew_Click);
        connect(m_cmdBack, &QPushButton::clicked, this, &frmSupWiz::cmdBack_Click);
        connect(m_cmdNext, &QPushButton::clicked, this, &frmSupWiz::cmdNext_Click);
        connect(m_cmdFinish, &QPushButton::clicked, this, &frmSupWiz::SupWiz_WizardComplete);
        connect(m_cmdCancel, &QPushButton::clicked, this, &frmSupWiz::cmdCancel_Click);
        // Entering the first page also writes the list count label and sets every button state.
        goTo(PagePatient);
    });
    ScreenKit::keyboard(this, m_cmdNext, m_cmdCancel);
}

int frmSupWiz::step() const {
    // The page index counts from 0, so the result runs from 1 to 4.
    return m_pages->currentIndex() + 1;
}

void frmSupWiz::goTo(int index) {
    // The page left is read before switching, so the Add caption is rewritten only on the forward
    // move from step 2 to step 3, for example "Add Zinc to list."; coming back to step 3 from step
    // 4 leaves the caption alone.
    const int from = m_pages->currentIndex();
    if (from == PageSupplement && index == PageTabSheet)
        m_cmdAddSup->setText(QStringLiteral("Add ") + m_txtsupname->text() + QStringLiteral(" to list."));
    // Reaching step 3 by any route resets the flag, so Next there waits for a fresh add and Back
    // is offered again.
    if (index == PageTabSheet)
        m_addedHere = false;
    m_pages->setCurrentIndex(index);
    // Refreshed on each page change, for example "Supplements on the list: 3 of 10".
    m_listed->setText(QStringLiteral("Supplements on the list: %1 of %2").arg(m_entries.size()).arg(MaxEntries));
    updateButtons();
}

// The buttons follow the step and what has been chosen so far.
void frmSupWiz::updateButtons() {
    const int page = m_pages->currentIndex();
    const bool anyEntry = !m_entries.isEmpty();
    const bool room = m_entries.size() < MaxEntries;
    bool next = false;
    // Finish needs at least one entry; steps 1 and 2 add their own conditions below, while steps 3
    // and 4 need nothing more.
    bool finish = anyEntry;
    bool back = page != PagePatient;
    switch (page) {
    case PagePatient:
        next = m_patient.has_value();
        finish = finish && m_patient.has_value();
        // Once a patient is chosen the button stays off, so the patient cannot change while the
        // list is being built.
        m_cmdselectpt->setEnabled(!m_patient);
        break;
    case PageSupplement:
        next = !m_txtsupname->text().isEmpty();
        finish = finish && next;
        break;
    case PageTabSheet:
        // Once the entry is added this step is done: back to a cleared step 2 leads nowhere.
        next = m_addedHere && room;
        back = !m_addedHere;
        break;
    case PageAnother:
        // At MaxEntries entries Add Another is off and the list can only be finished.
        m_cmdAddNew->setEnabled(room);
        break;
    default:
        break;
    }
    m_cmdNext->setEnabled(next);
    m_cmdFinish->setEnabled(finish);
    m_cmdBack->setEnabled(back);
}

void frmSupWiz::cmdBack_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdBack_Click"), [&] {
        // Never goes below the first page.
        if (m_pages->currentIndex() > PagePatient)
            goTo(m_pages->currentIndex() - 1);
    });
}

void frmSupWiz::cmdNext_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdNext_Click"), [&] {
        // Checking the button's state first makes a call while Next is disabled do nothing; the
        // last page has no next.
        if (m_cmdNext->isEnabled() && m_pages->currentIndex() < PageAnother)
            goTo(m_pages->currentIndex() + 1);
    });
}

void frmSupWiz::setPatient(const ChosenPatient& patient) {
    m_patient = patient;
    const QString title = QStringLiteral("Scheduling for ") + patient.name + QStringLiteral(".");
    m_title->setText(title);
    setWindowTitle(title);
    updateButtons();
}

void frmSupWiz::cmdselectpt_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdselectpt_Click"), [&] {
        // The question is asked before the chooser is looked at; with no chooser set, or when the
        // chooser returns nothing, the current patient stays.
        const bool newPatient = m_context.services.messages.askYesNo(QStringLiteral("Is this a new patient?"),
                                                                     ErrorTrap::ProductTitle, MsgIcon::Question);
        if (!m_context.choosePatient)
            return;
        if (const std::optional<ChosenPatient> chosen = m_context.choosePatient(newPatient, this))
            setPatient(*chosen);
    });
}

void frmSupWiz::cmdselectSup_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdselectSup_Click"), [&] {
        // Modal browser in Supwiz mode, given the current vegetarian flag and product selection;
        // each supplementChosen while it is open goes to takeSupplement.
        frmsupbrowse browse(m_context.services, m_context.db, CallerModes::Supwiz,
                            m_context.patient.CurrentPatientVegetarian, m_context.productSelection, this);
        connect(&browse, &frmsupbrowse::supplementChosen, this, &frmSupWiz::takeSupplement);
        browse.exec();
        // The panel is armed after the browser closes, whether or not a supplement was taken; done
        // disarms it again.
        m_panel->setArmed(true);
        updateButtons();
    });
}

void frmSupWiz::takeSupplement(const CatalogueProduct& product) {
    // The note is shown for information; the supplement is taken whatever the answer.
    if (product.Alert == 1)
        ConfirmClinicalNote(m_context.services, this, product.AlertText);
    ScheduleSlot slot;
    // The catalogue row goes through a ScheduleSlot so that the same slot fields feed the name
    // box, the hidden description and tab sheet, and the panel.
    CopyCatalogueRow(slot, product);
    m_txtsupname->setText(slot.Vit);
    m_txtvitdesc = slot.VitDesc;
    m_txtTabname = slot.Tabsheet;
    m_cmdPrintTabSheet->setEnabled(!m_txtTabname.isEmpty());
    m_panel->load(slot);
    updateButtons();
}

void frmSupWiz::cmdPrintTabSheet_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdPrintTabSheet_Click"), [&] {
        // Prints only the current supplement's tab sheet; the check box is passed as whether to
        // ask where to print.
        TabSheets::PrintPDF(m_context.services, m_context.tabSheets, {m_txtTabname}, m_chkAsk->isChecked(), this);
    });
}

// Empties step 2 so that the next entry needs a new catalogue choice; the panel is cleared along
// with the hidden fields.
void frmSupWiz::clearSupplement() {
    m_panel->clear();
    m_txtsupname->clear();
    m_txtvitdesc.clear();
    m_txtTabname.clear();
    m_cmdPrintTabSheet->setEnabled(false);
}

void frmSupWiz::cmdAddSup_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdAddSup_Click"), [&] {
        // A cleared step 2 is never added: a supplement has to be chosen again first.
        if (m_txtsupname->text().isEmpty() || m_entries.size() >= MaxEntries)
            return;
        // The dosage screen's own checks: the totals, a bottle size and a refill date.
        ScheduleSlot slot;
        // A refused dosage leaves the list and step 2 as they were.
        if (!m_panel->store(slot))
            return;
        WizardEntry entry;
        entry.name = m_txtsupname->text();
        entry.description = m_txtvitdesc;
        entry.bottleSize = slot.BotCount;
        entry.pills = slot.Numperday;
        entry.doses = slot.Timesperday;
        entry.instructions = slot.Instructions;
        entry.refillDate = slot.expdate;
        // Same Upon Arising to Before Sleep order that WizardRecord unpacks.
        entry.times = {slot.UA, slot.BF, slot.TenAM, slot.Lunch, slot.ThreePM, slot.Supper, slot.SevenPM, slot.BS};
        m_entries.append(entry);
        clearSupplement();
        // Add stays off after one add, so the same supplement is not listed twice; cmdAddNew_Click
        // turns it on again.
        m_cmdAddSup->setEnabled(false);
        m_addedHere = true;
        // Add Another is switched off here at the limit because updateButtons touches that button
        // only while step 4 is showing.
        if (m_entries.size() >= MaxEntries)
            m_cmdAddNew->setEnabled(false);
        m_listed->setText(QStringLiteral("Supplements on the list: %1 of %2").arg(m_entries.size()).arg(MaxEntries));
        updateButtons();
    });
}

void frmSupWiz::cmdAddNew_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdAddNew_Click"), [&] {
        if (m_entries.size() >= MaxEntries)
            return;
        // Going to step 2 leaves the name box empty; the Add caption is rewritten when the user
        // moves on to step 3.
        goTo(PageSupplement);
        m_cmdAddSup->setEnabled(true);
    });
}

void frmSupWiz::SupWiz_WizardComplete() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("SupWiz_WizardComplete"), [&] {
        // Finish does nothing without a patient or at least one entry.
        if (m_entries.isEmpty() || !m_patient)
            return;
        QList<ScheduleRecord> records;
        for (const WizardEntry& e : m_entries)
            records << WizardRecord(e, m_patient->id);
        // Going back leaves the wizard open with its list, and nothing stored.
        if (!DoseCheck::ConfirmSchedule(m_context.services, m_context.db, m_patient->id, records, std::nullopt))
            return;
        // Declining over an interaction also leaves the wizard open with its list and nothing
        // stored.
        if (!Interactions::ConfirmProducts(m_context.services, m_context.db, m_patient->id,
                                           Interactions::productsOf(records)))
            return;
        // All or nothing: a failure leaves no half list behind, and the wizard keeps its list.
        try {
            ScheduleStore::Store(m_context.db, records);
        } catch (const PatientGone&) {
            m_context.services.messages.show(
                QStringLiteral("This patient's record no longer exists; the supplements were not saved."),
                ErrorTrap::ProductTitle, MsgIcon::Exclamation);
            return;
        }
        SupplementState& state = m_context.supplements;
        // Entry i goes to report row i, in list order.
        for (int i = 0; i < m_entries.size(); ++i)
            state.WizardReportRows[size_t(i)] = WizardReportRowOf(m_entries[i]);
        Services& s = m_context.services;
        s.messages.show(QStringLiteral("Information  for ") + m_patient->name + QStringLiteral(" stored for Reminder."),
                        ErrorTrap::ProductTitle, MsgIcon::Information);
        if (s.messages.askYesNo(QStringLiteral("Would you like to print the report now"), ErrorTrap::ProductTitle,
                                MsgIcon::Question)) {
            // The wizard is hidden while the report is printed; the rows are in place only until
            // the emit returns.
            hide();
            emit printReportRequested();
        }
        // The report rows are cleared on every successful finish, whether or not a report was
        // printed.
        state.ClearWizardReportRows();
        // The vegetarian flag given to the browser is reset here and on Cancel, when the wizard
        // closes.
        m_context.patient.CurrentPatientVegetarian = 0;
        accept();
    });
}

void frmSupWiz::cmdCancel_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdCancel_Click"), [&] {
        if (!m_context.services.messages.askYesNo(QStringLiteral("Are you sure you want to Cancel?"),
                                                  ErrorTrap::ProductTitle, MsgIcon::Question))
            return;
        m_context.patient.CurrentPatientVegetarian = 0;
        reject();
    });
}

void frmSupWiz::done(int result) {
    // accept and reject both reach done, so the panel is disarmed however the dialog closes.
    m_panel->setArmed(false);
    QDialog::done(result);
}
