#pragma once

#include "analysis/Catalogue.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <optional>

class BottleSizeBox;
class Database;
class DoseSpin;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TabSheetOutput;
struct Services;

// Why a bottle-size list cannot be saved; nothing when it can.
enum class BottleListFault { MissingStart, MissingEnd, NotWholeNumbers };
std::optional<BottleListFault> CheckBottleList(const QString& text);
QString BottleListMessage(BottleListFault fault);

// "Supplement Maintenance": types in a new catalogue product, or edits or deletes one found
// with the supplement browser. Every save marks the product as changed here, so a catalogue
// update leaves it alone.
class frmSupplements : public QDialog {
    Q_OBJECT
public:
    frmSupplements(Services& services, Database& db, TabSheetOutput& tabSheets, QWidget* parent = nullptr);

    void Clearscreen();
    // Shows a stored product for editing; Save and Delete then act on it.
    void loadSupplement(const CatalogueProduct& product);

    void cmdBrowse_Click();
    void cmdOK_Click();
    void cmdDelete_Click();
    void cmdCancel_Click();
    void cmdTabBrowse_Click();
    void cmdViewPDF_Click();
    void cmdExpand_Click();

    // The VitID of the product loaded from the browser; 0 while a new product is typed.
    int editingId() const { return m_editingId; }

    // The bottle-size box's check on leaving it: false (with the message, the focus back in
    // the box) when the list cannot be saved.
    bool txtBotCount_LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends editing: the next Save adds a new product.
    void stopEditing();
    void refuse(const QString& text, QWidget* field);
    void fillDefaultSizes();
    void showTip(const QString& text);
    void onTimeChanged(QLineEdit* box);
    bool checkTotals(QLineEdit* changed);
    CatalogueProduct fromFields() const;

    Services& m_services;
    Database& m_db;
    TabSheetOutput& m_tabSheets;
    int m_editingId = 0;
    QString m_editingName; // as stored, for the delete question
    bool m_armed = false;  // the time-of-day check runs (ScheduleCheckArmed)
    bool m_loading = false;

    QLineEdit* m_txtvit;
    QPushButton* m_cmdBrowse;
    QPlainTextEdit* m_txtvitdesc;
    QPlainTextEdit* m_txtanslink;
    QPlainTextEdit* m_txtAnsLinkS;
    DoseSpin* m_txtsupperday;
    DoseSpin* m_txtsuptimesperday;
    QList<QLineEdit*> m_times; // Upon Arising ... Before Sleep
    QPlainTextEdit* m_txtsupinstructions;
    QPlainTextEdit* m_txtCRGInfo;
    QLineEdit* m_txtTabSheet;
    QPushButton* m_cmdTabBrowse;
    QPushButton* m_cmdViewPDF;
    QLineEdit* m_txtBotCount;
    BottleSizeBox* m_cboBotcount;
    QComboBox* m_cboSupType;
    QCheckBox* m_chkVeg;
    QCheckBox* m_chkWarning;
    QPlainTextEdit* m_txtwarning;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdDelete;
    QPushButton* m_cmdCancel;
};
