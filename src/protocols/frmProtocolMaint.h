#pragma once

#include "protocols/ProtocolSearch.h"

#include <QDialog>

class Database;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct Services;

// "Protocol Maintenance": types in a new protocol, or edits or deletes one found with the
// protocol browser. Every save marks the protocol as changed here, so a catalogue update
// leaves it alone.
class frmProtocolMaint : public QDialog {
    Q_OBJECT
public:
    frmProtocolMaint(Services& services, Database& db, QWidget* parent = nullptr);

    void cmdBrowse_Click();
    void cmdOK_Click();
    void cmdDelete_Click();
    void cmdCancel_Click();
    void Clearscreen();

    // The ID of the protocol loaded from the browser; 0 while a new protocol is typed.
    int editingId() const { return m_editingId; }

    // Shows a stored protocol for editing.
    void loadProtocol(const ProtocolRow& protocol);

private:
    // Ends editing: the next Save adds a new protocol.
    void stopEditing();
    void refuse(const QString& text, QWidget* field);

    Services& m_services;
    Database& m_db;
    int m_editingId = 0;
    QString m_editingName; // as stored, for the delete question

    QLineEdit* m_txtProt;
    QPushButton* m_cmdBrowse;
    QPlainTextEdit* m_txtProtVits;
    QPlainTextEdit* m_txtProtHits;
    QPlainTextEdit* m_txtAddComments;
    QCheckBox* m_chkWarning;
    QPlainTextEdit* m_txtwarning;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdDelete;
    QPushButton* m_cmdCancel;
};
