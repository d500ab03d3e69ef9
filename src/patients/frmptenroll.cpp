/*
 * Adds a patient or edits the current one, together with the safety profile. Whether Save updates
 * or adds is fixed at construction from the session's EditingPatient. An opener that edits a
 * patient calls fillFrom to load the record and its stored profile. Save validates the name and
 * phone, turns the controls into a record through fromControls and writes it. It then saves the
 * profile only when needed, brings the session's current patient up to date and emits
 * patientChosen with the step PatientFlow gives for after enrolment.
 */
#include "patients/frmptenroll.h"

#include "controls/ScreenKit.h"
#include "controls/TxtPhone.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "data/Database.h"
#include "patients/PatientState.h"
#include "patients/SafetyPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmptenroll");

// Radio buttons added to the same group box are auto-exclusive there, so the sex pair and the age
// trio each allow one choice.
QRadioButton* option(const char* name, const QString& caption) {
    auto* o = new QRadioButton(caption);
    o->setObjectName(QLatin1String(name));
    return o;
}

} // namespace

// m_editing is read only once, here. Changing EditingPatient after construction does not turn an
// add into an update.
frmptenroll::frmptenroll(PatientContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_editing(m_context.patient.EditingPatient),
      m_txtPtname(new QLineEdit), m_txtPhone(new TxtPhone), m_optFemale(option("OptFemale", QStringLiteral("Female"))),
      m_optMale(option("optMale", QStringLiteral("Male"))), m_optChild(option("optChild", QStringLiteral("Child"))),
      m_optGeneral(option("optGeneral", QStringLiteral("General"))),
      m_optSenior(option("optSenior", QStringLiteral("Senior"))),
      m_chkVeg(new QCheckBox(QStringLiteral("Patient is Vegetarian"))), m_safety(new SafetyPanel),
      m_cmdSave(new QPushButton(QStringLiteral("&Save"))), m_cmdCancel(new QPushButton(QStringLiteral("&Close"))) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Enroll Patient"));

    m_txtPtname->setObjectName(QStringLiteral("txtPtname"));
    m_txtPtname->setMaxLength(60);
    m_txtPtname->setPlaceholderText(QStringLiteral("First name first, e.g. Ann Carlson"));
    m_txtPhone->setObjectName(QStringLiteral("TxtPhone"));
    m_txtPhone->setAccessibleName(QStringLiteral("Phone"));
    m_chkVeg->setObjectName(QStringLiteral("chkVeg"));
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    m_cmdSave->setToolTip(QStringLiteral("Save the Current Record"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setToolTip(QStringLiteral("Close Customer Maintenance"));
    for (QPushButton* b : {m_cmdSave, m_cmdCancel})
        b->setMinimumWidth(90);
    // Female and General are the defaults, the same values fromControls gives when nothing else is
    // chosen.
    m_optFemale->setChecked(true);
    m_optGeneral->setChecked(true);

    auto* sex = new QGroupBox(QStringLiteral("Patient Sex"));
    auto* sexRow = new QHBoxLayout(sex);
    sexRow->addWidget(m_optFemale);
    sexRow->addWidget(m_optMale);
    sexRow->addStretch();
    auto* age = new QGroupBox(QStringLiteral("Age Selection"));
    auto* ageRow = new QHBoxLayout(age);
    ageRow->addWidget(m_optChild);
    ageRow->addWidget(m_optGeneral);
    ageRow->addWidget(m_optSenior);
    ageRow->addStretch();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Patient Name"), m_txtPtname);
    auto* phoneRow = new QHBoxLayout;
    phoneRow->addWidget(m_txtPhone);
    phoneRow->addStretch();
    form->addRow(QStringLiteral("Patient Phone"), phoneRow);

    auto* options = new QHBoxLayout;
    options->addWidget(sex);
    options->addWidget(age);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdSave);
    buttons->addWidget(m_cmdCancel);

    QLabel* title = ScreenKit::title(QStringLiteral("Enroll Patient"), QStringLiteral("lblTitle"));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 16);
    body->setSpacing(10);
    body->addLayout(form);
    body->addLayout(options);
    body->addWidget(m_chkVeg);
    // The panel scrolls where the screen is too small for the whole window (large scaling).
    QScrollArea* safetyScroll = ScreenKit::scrollWhenShort(m_safety, QStringLiteral("safetyScroll"));
    safetyScroll->setMinimumHeight(80);
    // The scroll area is at least as wide as the panel asks for and never scrolls sideways, so the
    // panel only scrolls vertically.
    safetyScroll->setMinimumWidth(m_safety->minimumSizeHint().width());
    safetyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(safetyScroll, 1);
    body->addSpacing(6);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addLayout(body);
    setMinimumWidth(460);
    ScreenKit::fitOnScreen(this);

    // Any change of sex is passed on to the panel, with true meaning Female.
    connect(m_optFemale, &QRadioButton::toggled, m_safety, &SafetyPanel::setFemale);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmptenroll::cmdSave_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmptenroll::cmdCancel_Click);
    ScreenKit::keyboard(this, m_cmdSave, m_cmdCancel);
}

// Codes: sex 1 is male and 2 female; age 1 is child, 2 general and 3 senior; vegetarian is 1. Any
// other sex or age code leaves that choice as it was. The panel treats every sex but 1 as female,
// as fromControls does. The profile is loaded only for a stored patient, one whose id is above 0.
void frmptenroll::fillFrom(const PatientRecord& p) {
    m_txtPtname->setText(p.ptname);
    m_txtPhone->setText(p.ptphone);
    if (p.ptSex == 1)
        m_optMale->setChecked(true);
    else if (p.ptSex == 2)
        m_optFemale->setChecked(true);
    if (p.ptAgeRef == 1)
        m_optChild->setChecked(true);
    else if (p.ptAgeRef == 2)
        m_optGeneral->setChecked(true);
    else if (p.ptAgeRef == 3)
        m_optSenior->setChecked(true);
    m_chkVeg->setChecked(p.ptVegetarian == 1);
    m_safety->setFemale(p.ptSex != 1);
    if (p.ptsysid > 0)
        m_safety->setProfile(SafetyProfiles::Load(m_context.db, p.ptsysid));
}

PatientRecord frmptenroll::fromControls() const {
    PatientRecord p;
    p.ptname = m_txtPtname->text();
    p.ptphone = m_txtPhone->Text();
    p.ptSex = m_optMale->isChecked() ? 1 : 2;
    // Age 2, General, is what remains when neither Child nor Senior is chosen.
    p.ptAgeRef = m_optChild->isChecked() ? 1 : m_optSenior->isChecked() ? 3 : 2;
    p.ptVegetarian = m_chkVeg->isChecked() ? 1 : 0;
    return p;
}

void frmptenroll::cmdSave_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdSave_Click"), [&] {
        PatientState& s = m_context.patient;
        Messages& m = m_context.services.messages;
        // Nothing is written until both checks pass, and focus goes back to the field at fault.
        if (m_txtPtname->text().isEmpty()) {
            m.show(QStringLiteral("You must enter a patient name."), ErrorTrap::ProductTitle, MsgIcon::Information);
            m_txtPtname->setFocus();
            return;
        }
        // A number only partly typed is no phone number either.
        if (!m_txtPhone->isComplete()) {
            m.show(QStringLiteral("You must enter a valid phone number."), ErrorTrap::ProductTitle,
                   MsgIcon::Information);
            m_txtPhone->setFocus();
            return;
        }
        PatientRecord p = fromControls();
        // An edit writes under the session's current patient id, since the controls hold no id. An
        // add takes the id the database gives and makes it current.
        if (m_editing) {
            p.ptsysid = s.CurrentPatientId;
            Patients::UpdatePatient(m_context.db, p);
        } else {
            p.ptsysid = Patients::AddPatient(m_context.db, p);
            s.CurrentPatientId = p.ptsysid;
        }
        // A profile left as it was keeps its date, and one never recorded stays so when an edit leaves
        // it untouched; a changed one, or a new patient's, is as of today.
        SafetyProfile safety = m_safety->profile();
        // For an edit only changed() counts. For a new patient an untouched panel is still saved,
        // dated today, unless it already holds a date.
        if (m_safety->changed() || (!m_editing && !safety.recorded())) {
            safety.asOf = m_context.services.clock.today();
            SafetyProfiles::Save(m_context.db, p.ptsysid, safety);
        }
        // The session now describes this patient, diet included, whatever comes next.
        s.CurrentPatientName = p.ptname;
        s.CurrentPatientSex = p.ptSex;
        s.CurrentPatientVegetarian = p.ptVegetarian;

        // Emitted before close. The next step is worked out from the caller mode, the record and
        // today's date.
        emit patientChosen(p, PatientFlow::afterEnrolment(m_context.callerMode, p, m_context.services.clock.today()));
        close();
    });
}

void frmptenroll::cmdCancel_Click() {
    // Closes without saving or emitting anything.
    close();
}
