/*
 * Builds the Company Setup dialog, fills it from the stored clinic record and writes it back on
 * OK. The constructor creates the boxes, attaches typing rules (proper case for names, upper case
 * for the state), lays them out in a Clinic and a Practitioners group, then loads the record. The
 * state box is checked when focus leaves it, through the event filter and a zero-delay timer, and
 * again on OK, because OK can be reached without that box losing focus. Saving gathers the boxes
 * into a ClinicData, lets Clinic::Validate name the first missing field, re-checks the state, then
 * saves and closes; each refusal shows a message and moves focus to the box at fault.
 */
#include "clinic/frmCompany.h"

#include "clinic/CheckState.h"
#include "clinic/Clinic.h"
#include "controls/ScreenKit.h"
#include "controls/TxtPhone.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Module name passed to the error trap and also used as the dialog's object name.
const QString kModule = QStringLiteral("frmCompany");

// Every plain text box gets an object name, an optional tooltip and a 100-character limit; the
// state and zip boxes tighten that limit afterwards.
QLineEdit* textBox(const QString& name, const QString& tip = {}) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setMaxLength(100);
    return box;
}

// Applies a typing rule on every change. The cursor stays where the user is typing as
// long as the rule keeps the length (it always does for letters that have one case form).
void typingRule(QLineEdit* box, QString (*rule)(const QString&)) {
    // The box is the connection's context, so the handler goes away with the box. setText below
    // emits textChanged again; that second pass finds fixed == text and stops, which relies on the
    // rule giving the same result when applied twice.
    QObject::connect(box, &QLineEdit::textChanged, box, [box, rule](const QString& text) {
        const QString fixed = rule(text);
        if (fixed == text)
            return;
        const int position = box->cursorPosition();
        box->setText(fixed);
        // When the rule changes the length the old position may point elsewhere, so the cursor
        // goes to the end instead.
        box->setCursorPosition(fixed.size() == text.size() ? position : fixed.size());
    });
}

// A plain function form of toUpper, so it fits typingRule's function-pointer parameter.
QString upperCase(const QString& text) {
    return text.toUpper();
}

} // namespace

// The widgets start without a parent; adding them to the layouts below makes this dialog their
// parent and owner.
frmCompany::frmCompany(Services& s, Database& db, QWidget* parent)
    : QDialog(parent), m_session(s), m_db(db),
      m_title(ScreenKit::title(QStringLiteral("Company Setup"), QStringLiteral("lblTitle"))),
      m_txtClinicname(textBox(QStringLiteral("txtClinicname"))),
      m_txtClinicAddress(textBox(QStringLiteral("txtClinicAddress"))),
      m_txtClinicCity(textBox(QStringLiteral("txtClinicCity"), QStringLiteral("City"))),
      m_txtClinicState(textBox(QStringLiteral("txtClinicState"), QStringLiteral("State"))),
      m_txtClinicZip(textBox(QStringLiteral("txtClinicZip"), QStringLiteral("Zip"))), m_txtPhone(new TxtPhone),
      m_txtFax(new TxtPhone), m_cmdSave(new QPushButton(QStringLiteral("OK"))),
      m_cmdCancel(new QPushButton(QStringLiteral("Cancel"))) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Company Setup"));

    m_txtClinicCity->setPlaceholderText(QStringLiteral("City"));
    m_txtClinicState->setPlaceholderText(QStringLiteral("State"));
    m_txtClinicState->setAlignment(Qt::AlignCenter);
    // Two characters hold a postal abbreviation; the fixed width is the placeholder word plus 24
    // pixels of padding.
    m_txtClinicState->setMaxLength(2);
    m_txtClinicState->setFixedWidth(m_txtClinicState->fontMetrics().horizontalAdvance(QStringLiteral("State")) + 24);
    m_txtClinicZip->setPlaceholderText(QStringLiteral("Zip"));
    // Ten characters hold a ZIP+4 in the 00000-0000 form that also sets the width.
    m_txtClinicZip->setMaxLength(10);
    m_txtClinicZip->setFixedWidth(m_txtClinicZip->fontMetrics().horizontalAdvance(QStringLiteral("00000-0000")) + 24);
    m_txtPhone->setObjectName(QStringLiteral("TxtPhone"));
    m_txtFax->setObjectName(QStringLiteral("TxtFax"));
    // Boxes txtPrac1 to txtPrac5: index i is practitioner i + 1, the same indexing as
    // ClinicData::CoPrac.
    for (int i = 0; i < 5; ++i)
        m_txtPrac[i] = textBox(QStringLiteral("txtPrac%1").arg(i + 1), QStringLiteral("Doctor Name"));
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {m_cmdSave, m_cmdCancel})
        b->setMinimumWidth(90);

    // Proper case goes on these seven boxes; the state box gets upper case instead, so typing "tx"
    // shows "TX".
    for (QLineEdit* box :
         {m_txtClinicname, m_txtClinicAddress, m_txtClinicCity, m_txtPrac[0], m_txtPrac[1], m_txtPrac[2], m_txtPrac[3]})
        typingRule(box, &ProperCase);
    typingRule(m_txtClinicState, &upperCase);

    auto* place = new QHBoxLayout;
    place->addWidget(m_txtClinicCity, 1);
    place->addWidget(m_txtClinicState);
    place->addWidget(m_txtClinicZip);

    // One label width in both groups, so the boxes of the two groups line up.
    const int labelWidth = fontMetrics().horizontalAdvance(QStringLiteral("City, State, Zip")) + 8;
    // Captures only the width; each call makes a new label that the form layout then takes over.
    auto label = [labelWidth](const QString& text) {
        auto* l = new QLabel(text);
        l->setMinimumWidth(labelWidth);
        return l;
    };

    auto* clinic = new QGroupBox(QStringLiteral("Clinic"));
    auto* clinicForm = new QFormLayout(clinic);
    clinicForm->addRow(label(QStringLiteral("Clinic Name")), m_txtClinicname);
    clinicForm->addRow(label(QStringLiteral("Address")), m_txtClinicAddress);
    clinicForm->addRow(label(QStringLiteral("City, State, Zip")), place);
    auto* phones = new QHBoxLayout;
    phones->addWidget(m_txtPhone);
    phones->addSpacing(12);
    phones->addWidget(new QLabel(QStringLiteral("Clinic Fax")));
    phones->addWidget(m_txtFax);
    phones->addStretch();
    clinicForm->addRow(label(QStringLiteral("Clinic Phone")), phones);

    auto* practitioners = new QGroupBox(QStringLiteral("Practitioners"));
    auto* pracForm = new QFormLayout(practitioners);
    for (int i = 0; i < 5; ++i)
        pracForm->addRow(label(QStringLiteral("Practitioner %1").arg(i + 1)), m_txtPrac[i]);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdSave);
    buttons->addWidget(m_cmdCancel);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 16);
    body->setSpacing(10);
    body->addWidget(clinic);
    body->addWidget(practitioners);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addLayout(body);
    setMinimumWidth(520);

    // Focus loss of the state box reaches the dialog through eventFilter below.
    m_txtClinicState->installEventFilter(this);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmCompany::cmdSave_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmCompany::cmdCancel_Click);
    ScreenKit::keyboard(this, m_cmdSave, m_cmdCancel);

    // Runs after the typing rules are connected, so loaded text goes through them as well.
    ErrorTrap::guard(m_session, kModule, QStringLiteral("Form_Load"), [&] { load(); });
}

// Only visible direct children of owner count, so a hidden one is passed over and a new window is
// made; owner must not be null. WA_DeleteOnClose makes Qt delete each window when it is closed.
frmCompany* frmCompany::open(Services& s, Database& db, QWidget* owner) {
    for (frmCompany* open : owner->findChildren<frmCompany*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* w = new frmCompany(s, db, owner);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

// With no CoData row every box stays empty. Empty values are skipped so the placeholders stay
// visible; fill is generic so it takes both QLineEdit and TxtPhone boxes.
void frmCompany::load() {
    const std::optional<ClinicData> clinic = Clinic::Load(m_db);
    if (!clinic)
        return;
    auto fill = [](auto* box, const QString& value) {
        if (!value.isEmpty())
            box->setText(value);
    };
    fill(m_txtClinicname, clinic->CoName);
    fill(m_txtClinicAddress, clinic->CoAddress);
    fill(m_txtClinicCity, clinic->CoCity);
    fill(m_txtClinicState, clinic->CoState);
    fill(m_txtClinicZip, clinic->CoZip);
    fill(m_txtPhone, clinic->CoPhone);
    fill(m_txtFax, clinic->CoFax);
    for (int i = 0; i < 5; ++i)
        fill(m_txtPrac[i], clinic->CoPrac[i]);
}

bool frmCompany::eventFilter(QObject* watched, QEvent* event) {
    // The check is posted with a zero-delay timer, so it runs once the focus change has finished
    // rather than inside the FocusOut event.
    if (watched == m_txtClinicState && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus that leaves with the window (a message box, another program) or for Cancel
        // is no answer given; checking then would hold the user in the box.
        const bool leftForCancel = QApplication::focusWidget() == m_cmdCancel;
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !leftForCancel)
            QTimer::singleShot(0, this, &frmCompany::txtClinicState_LostFocus);
    }
    // Passes the base result on, so the focus event still reaches the box as usual.
    return QDialog::eventFilter(watched, event);
}

// Every refusal ends here: the message first, then focus to the box the user has to correct.
void frmCompany::refuse(const QString& text, QWidget* focus) {
    m_session.messages.show(text, ErrorTrap::ProductTitle, MsgIcon::Information);
    focus->setFocus();
}

void frmCompany::txtClinicState_LostFocus() {
    ErrorTrap::guard(m_session, kModule, QStringLiteral("txtClinicState.LostFocus"), [&] {
        // An empty box is left to the check on OK.
        if (m_txtClinicState->text().isEmpty() || CheckState(m_txtClinicState->text()))
            return;
        // Clearing before the message leaves the box empty, so leaving it again passes the isEmpty
        // check and is not refused a second time.
        m_txtClinicState->clear();
        refuse(QStringLiteral("Invalid State, Please re-enter."), m_txtClinicState);
    });
}

void frmCompany::cmdSave_Click() {
    ErrorTrap::guard(m_session, kModule, QStringLiteral("cmdSave_Click"), [&] {
        ClinicData c;
        c.CoName = m_txtClinicname->text();
        c.CoAddress = m_txtClinicAddress->text();
        c.CoCity = m_txtClinicCity->text();
        c.CoState = m_txtClinicState->text();
        c.CoZip = m_txtClinicZip->text();
        c.CoPhone = m_txtPhone->Text();
        c.CoFax = m_txtFax->Text();
        for (int i = 0; i < 5; ++i)
            c.CoPrac[i] = m_txtPrac[i]->text();

        if (const auto problem = Clinic::Validate(c)) {
            // Indexed by Clinic::Field's value, so this array must keep that enum's order: Name is
            // 0 and Prac1 is 7, and a Field::Fax problem (6) focuses m_txtFax.
            QWidget* const fields[] = {m_txtClinicname, m_txtClinicAddress, m_txtClinicCity, m_txtClinicState,
                                       m_txtClinicZip,  m_txtPhone,         m_txtFax,        m_txtPrac[0]};
            refuse(problem->message, fields[static_cast<int>(problem->field)]);
            return;
        }
        // Return can reach OK without the state box ever losing focus.
        if (!CheckState(c.CoState)) {
            m_txtClinicState->clear();
            refuse(QStringLiteral("Invalid State, Please re-enter."), m_txtClinicState);
            return;
        }
        // Reached only after every check passes; close() then hides the dialog, and deletes it too
        // when open() created it.
        Clinic::Save(m_db, c);
        close();
    });
}

void frmCompany::cmdCancel_Click() {
    // Nothing is written; unsaved edits are dropped.
    close();
}
