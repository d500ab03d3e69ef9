#pragma once

#include "analysis/Catalogue.h"
#include "supplements/CatalogueRows.h"

#include <QDialog>
#include <QList>
#include <QString>

struct Services;
class Database;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class RowModel;

// What one press of the product button leads to.
struct ProductFilterStep {
    QString caption;
    CatalogueList list;
    bool vegetarianEnabled; // whether "Vegetarian Only" may be used with this list
};
// The product button's next state after the one its caption shows:
// "CV/Phytora" -> "Phytora Only" -> "CV Only" -> "CV/Phytora". Any other caption starts over.
ProductFilterStep CycleProductFilter(const QString& caption);

// "Supplement Browse": the one screen through which a catalogue product is picked. The
// opener says why (callerMode), whether the patient is vegetarian (1) and which product
// line the practice works with (productSelection: 0 both, 1 Corvane, 2 Phytora); that
// decides the first list. In "WhatamI" mode ("What Am I Search") OK shows the product's
// reference guide and the screen stays; otherwise OK hands the product back and closes.
class frmsupbrowse : public QDialog {
    Q_OBJECT
public:
    frmsupbrowse(Services& services, Database& db, QString callerMode, int patientVegetarian, int productSelection,
                 QWidget* parent = nullptr);

    // Fills the list once the window is up (100 ms after it is made); runs only once.
    void Datafire();
    void cmdSearch_Click();
    void cmdReset_Click();
    void cmdVeg_Click();
    void cmdProdSelect_Click();
    void cmdWhatamI_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QTableView* grid() const { return m_datagrid1; }
    // Rows listed; -1 before the list was first filled.
    int rowCount() const { return m_filled ? static_cast<int>(m_rows.size()) : -1; }

    // Grid columns, by position.
    enum Column { ColName, ColDescription, ColLine, ColVegetarian };

signals:
    // The product picked, as the catalogue holds it now.
    void supplementChosen(const CatalogueProduct& product);

private:
    void fill(const QList<CatalogueProduct>& rows);
    void showList(CatalogueList list);
    // Lists by the vegetarian rule of the practice's product line; sets the caption to match.
    void applyVegetarian(bool vegetarianOnly);
    // The row the grid stands on now; throws the no-current-record error when there is none.
    const CatalogueProduct& currentRow() const;
    void showGuide(const CatalogueProduct& product);

    Services& m_services;
    Database& m_db;
    QString m_callerMode;
    int m_patientVegetarian;
    int m_productSelection;
    bool m_filled = false;
    QList<CatalogueProduct> m_rows; // by grid row

    QLabel* m_ISAniLabel1;
    QLabel* m_gridCaption;
    QTableView* m_datagrid1;
    RowModel* m_model;
    QLineEdit* m_txtSearch;
    QPushButton* m_cmdSearch;
    QPushButton* m_cmdReset;
    QPushButton* m_cmdVeg;
    QPushButton* m_cmdProdSelect;
    QPushButton* m_cmdWhatamI;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
    QTimer* m_datafire = nullptr;
};
