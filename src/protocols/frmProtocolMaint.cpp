/*
 * Runs the protocol maintenance dialog: the constructor lays out the name row, three text boxes,
 * the warning checkbox with its note, and wires the buttons. Browse opens frmProtbrowse, whose
 * protocolChosen signal feeds loadProtocol; that fills the screen and records the stored ID and
 * name in m_editingId and m_editingName. Save then updates that ID, or adds a new row while
 * m_editingId is 0, and Delete acts only on a loaded ID. Once their database call returns, Save
 * and Delete clear the screen and call stopEditing, so the next Save starts a new protocol; the
 * button handlers run inside ErrorTrap::guard under this module's name.
 */
#include "protocols/frmProtocolMaint.h"

#include "controls/ScreenKit.h"
#include "core/AppError.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "protocols/frmProtbrowse.h"
#include "survey/DialogLook.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Module name passed to every ErrorTrap::guard call here and used as the dialog's object name.
const QString kModule = QStringLiteral("frmProtocolMaint");

// Tab moves focus to the next field instead of typing a tab character, so the multi-line boxes do
// not trap the keyboard.
QPlainTextEdit* textArea(const QString& name) {
    auto* box = new QPlainTextEdit;
    box->setObjectName(name);
    box->setTabChangesFocus(true);
    return box;
}

// A caption above the box it names.
QVBoxLayout* captioned(QWidget* caption, QWidget* box) {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(caption);
    // Stretch 1 gives the box all the extra height, so the caption keeps its natural size.
    column->addWidget(box, 1);
    return column;
}

// The buddy ties the caption to its box, so focus given through the label lands in the box.
QLabel* label(const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

} // namespace

frmProtocolMaint::frmProtocolMaint(Services& services, Database& db, QWidget* parent)
    : QDialog(parent), m_services(services), m_db(db), m_txtProt(new QLineEdit),
      m_cmdBrowse(ScreenKit::button(QStringLiteral("cmdBrowse"), QStringLiteral("Browse"),
                                    QStringLiteral("Find a stored protocol to change or delete"))),
      m_txtProtVits(textArea(QStringLiteral("txtProtVits"))), m_txtProtHits(textArea(QStringLiteral("txtProtHits"))),
      m_txtAddComments(textArea(QStringLiteral("txtAddComments"))),
      m_chkWarning(new QCheckBox(QStringLiteral("Enable Warning"))),
      m_txtwarning(textArea(QStringLiteral("txtwarning"))),
      m_cmdOK(ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("Save"))),
      m_cmdDelete(ScreenKit::button(QStringLiteral("cmdDelete"), QStringLiteral("Delete"),
                                    QStringLiteral("Delete the protocol loaded from Browse"))),
      m_cmdCancel(ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))) {
    setObjectName(kModule);
    // Layout and wiring run inside the guard so a failure is reported under Form_Load; the
    // keyboard setup after the guard runs outside it.
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Form_Load"), [&] {
        const QString title = QStringLiteral("Protocol Maintenance");
        setWindowTitle(title);
        DialogLook::noCloseBox(this);
        m_txtProt->setObjectName(QStringLiteral("txtProt"));
        m_chkWarning->setObjectName(QStringLiteral("chkWarning"));
        m_txtwarning->setPlaceholderText(QStringLiteral("The clinical note shown before the protocol is used"));
        m_txtwarning->setAccessibleName(QStringLiteral("Clinical note"));

        auto* name = new QHBoxLayout;
        name->addWidget(label(QStringLiteral("Protocol Name:"), m_txtProt));
        name->addWidget(m_txtProt, 1);
        name->addWidget(m_cmdBrowse);

        auto* fields = new QGridLayout;
        fields->setHorizontalSpacing(16);
        fields->setVerticalSpacing(10);
        // The supplements box spans rows 0 and 1 of column 0, while keywords and comments stack in
        // column 1 and the warning row spans both columns.
        fields->addLayout(
            captioned(label(QStringLiteral("Protocol Supplements and Information"), m_txtProtVits), m_txtProtVits), 0,
            0, 2, 1);
        fields->addLayout(captioned(label(QStringLiteral("Protocol Search Keywords"), m_txtProtHits), m_txtProtHits), 0,
                          1);
        fields->addLayout(captioned(label(QStringLiteral("Additional Comments"), m_txtAddComments), m_txtAddComments),
                          1, 1);
        fields->addLayout(captioned(m_chkWarning, m_txtwarning), 2, 0, 1, 2);
        // Column stretch 3:2 gives the supplements column 3/5, or 60%, of any extra width; row
        // stretch 2:2:1 leaves the warning row 1/5 of the extra height.
        fields->setColumnStretch(0, 3);
        fields->setColumnStretch(1, 2);
        fields->setRowStretch(0, 2);
        fields->setRowStretch(1, 2);
        fields->setRowStretch(2, 1);

        QVBoxLayout* body = ScreenKit::frame(this, ScreenKit::title(title));
        body->addLayout(name);
        body->addLayout(fields, 1);
        body->addLayout(ScreenKit::buttonRow({m_cmdOK, m_cmdDelete, m_cmdCancel}));
        resize(900, 640);

        // Only loadProtocol enables Delete, since nothing can be deleted before a stored protocol
        // is loaded.
        m_cmdDelete->setEnabled(false);

        connect(m_cmdBrowse, &QPushButton::clicked, this, &frmProtocolMaint::cmdBrowse_Click);
        connect(m_cmdOK, &QPushButton::clicked, this, &frmProtocolMaint::cmdOK_Click);
        connect(m_cmdDelete, &QPushButton::clicked, this, &frmProtocolMaint::cmdDelete_Click);
        connect(m_cmdCancel, &QPushButton::clicked, this, &frmProtocolMaint::cmdCancel_Click);
    });
    ScreenKit::keyboard(this, m_cmdOK, m_cmdCancel);
}

// Empties every field and unchecks the warning, but leaves m_editingId as it is; callers pair it
// with stopEditing when editing should end.
void frmProtocolMaint::Clearscreen() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Private Sub Clearscreen"), [&] {
        for (QPlainTextEdit* box : {m_txtProtVits, m_txtProtHits, m_txtAddComments, m_txtwarning})
            box->clear();
        m_txtProt->clear();
        m_chkWarning->setChecked(false);
    });
}

// Touches no field; an m_editingId of 0 is what makes the next Save call Protocols::Add instead of
// Update.
void frmProtocolMaint::stopEditing() {
    m_editingId = 0;
    m_editingName.clear();
    m_cmdDelete->setEnabled(false);
}

void frmProtocolMaint::loadProtocol(const ProtocolRow& protocol) {
    // Empty columns show empty: nothing typed before stays behind to be saved with this protocol.
    Clearscreen();
    m_txtProt->setText(protocol.ProtocolName);
    m_txtProtVits->setPlainText(protocol.ProtocolVits);
    m_txtProtHits->setPlainText(protocol.ProtocolHits);
    m_txtAddComments->setPlainText(protocol.Add_Comments);
    // Only an Alert of exactly 1 checks the box; any other stored value shows unchecked and is
    // saved back as 0.
    m_chkWarning->setChecked(protocol.Alert == 1);
    m_txtwarning->setPlainText(protocol.AlertText);
    // ID and name are taken from the stored row, so a renamed protocol still updates this row, and
    // the delete question names it as stored.
    m_editingId = protocol.ID;
    m_editingName = protocol.ProtocolName;
    m_cmdDelete->setEnabled(true);
}

void frmProtocolMaint::cmdBrowse_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdBrowse_Click"), [&] {
        // Whatever was loaded before is let go, from the screen too, once the clinician goes
        // looking for another: after a cancelled browse the screen is a new entry, and shows
        // only what Save would add. A new protocol being typed stays.
        if (m_editingId != 0) {
            Clearscreen();
            stopEditing();
        }
        // The browser is modal and lives only for this call; each protocolChosen emitted during
        // exec reloads this screen, so the last choice is what stays.
        frmProtbrowse browse(m_services, m_db, this);
        connect(&browse, &frmProtbrowse::protocolChosen, this, &frmProtocolMaint::loadProtocol);
        browse.exec();
    });
}

// Shows the message and puts focus on the field at fault; the dialog stays open with everything
// typed.
void frmProtocolMaint::refuse(const QString& text, QWidget* field) {
    m_services.messages.show(text, ErrorTrap::ProductTitle, MsgIcon::None);
    field->setFocus();
}

void frmProtocolMaint::cmdOK_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdOK_Click"), [&] {
        // Only the name and the supplements are required; text of spaces alone counts as empty,
        // though the untrimmed text is what gets saved.
        if (m_txtProt->text().trimmed().isEmpty()) {
            refuse(QStringLiteral("Field 'Protocol Name' must be filled."), m_txtProt);
            return;
        }
        if (m_txtProtVits->toPlainText().trimmed().isEmpty()) {
            refuse(QStringLiteral("Field 'Protocol Supplements' must be filled."), m_txtProtVits);
            return;
        }
        ProtocolRow p;
        // 0 for a new protocol, the loaded ID when editing.
        p.ID = m_editingId;
        p.ProtocolName = m_txtProt->text();
        p.ProtocolVits = m_txtProtVits->toPlainText();
        p.ProtocolHits = m_txtProtHits->toPlainText();
        p.Add_Comments = m_txtAddComments->toPlainText();
        p.Alert = m_chkWarning->isChecked() ? 1 : 0;
        p.AlertText = m_txtwarning->toPlainText();
        // The branch follows m_editingId, not the name, so a loaded protocol is updated in place
        // even after its name is changed.
        if (m_editingId != 0) {
            try {
                Protocols::Update(m_db, p);
            } catch (const AppError& e) {
                // Removed elsewhere meanwhile: the next Save adds it again.
                if (e.number() == ErrorNumber::NoCurrentRecord)
                    stopEditing();
                // Rethrowing leaves the report to ErrorTrap::guard and skips the clearing below,
                // so what was typed stays on screen.
                throw;
            }
        } else {
            Protocols::Add(m_db, p);
        }
        // After a successful save the form is emptied and reset for a new entry, with focus back
        // on the name.
        Clearscreen();
        stopEditing();
        m_txtProt->setFocus();
    });
}

void frmProtocolMaint::cmdDelete_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdDelete_click"), [&] {
        // Only a protocol loaded from Browse can be deleted.
        if (m_editingId == 0)
            return;
        // A No answer leaves the protocol loaded and the screen unchanged.
        if (!m_services.messages.askYesNo(QStringLiteral("Are you sure you want to delete %1?").arg(m_editingName),
                                          ErrorTrap::ProductTitle, MsgIcon::Question))
            return;
        // The screen is cleared only after Delete returns; if it throws, the protocol stays loaded
        // for another try.
        Protocols::Delete(m_db, m_editingId);
        Clearscreen();
        stopEditing();
    });
}

void frmProtocolMaint::cmdCancel_Click() {
    // reject closes the dialog, dropping anything typed but not saved.
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdCancel_Click"), [&] { reject(); });
}
