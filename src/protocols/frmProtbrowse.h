#pragma once

#include "protocols/ProtocolSearch.h"

#include <QDialog>
#include <QList>

class Database;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class RowModel;
struct Services;

// "Protocol Browse": finds a stored protocol for the maintenance screen to edit. OK hands
// back the row the clinician stands on, as stored now; with no row chosen it hands back nothing.
class frmProtbrowse : public QDialog {
    Q_OBJECT
public:
    frmProtbrowse(Services& services, Database& db, QWidget* parent = nullptr);

    // Lists every protocol once the window is up (100 ms after it is made); runs only once.
    void Datafire();
    void cmdSearch_Click();
    void cmdReset_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QTableView* grid() const { return m_datagrid1; }
    // Rows listed; -1 before the list was first filled.
    int rowCount() const { return m_filled ? static_cast<int>(m_rows.size()) : -1; }

signals:
    void protocolChosen(const ProtocolRow& protocol);

private:
    void fill(const QList<ProtocolRow>& rows);

    Services& m_services;
    Database& m_db;
    bool m_filled = false;
    QList<ProtocolRow> m_rows; // by grid row

    QTableView* m_datagrid1;
    RowModel* m_model;
    QLineEdit* m_txtSearch;
    QPushButton* m_cmdSearch;
    QPushButton* m_cmdReset;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
    QTimer* m_datafire = nullptr;
};
