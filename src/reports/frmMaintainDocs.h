/*
 * Declares the two custom-article dialogs. frmMaintainDocs keeps references to the services,
 * database and document engine it is given, plus its boxes and buttons. frmdocbrowse hands a
 * picked article back through articleChosen. The click handlers and box accessors are public, so
 * the dialogs can be driven without pressing buttons.
 */
#pragma once

#include "reports/CustomArticles.h"

#include <QDialog>

class Database;
class DocumentEngine;
class QLineEdit;
class QPushButton;
class QTableView;
class RowModel;
struct Services;

// "Maintain Custom Articles": add, edit and delete the clinic's own articles.
class frmMaintainDocs : public QDialog {
    Q_OBJECT
public:
    frmMaintainDocs(Services& s, Database& db, DocumentEngine& documents, QWidget* parent = nullptr);

    QLineEdit* nameBox() const { return m_txtName; }
    QLineEdit* descriptionBox() const { return m_txtDesc; }
    // A row chosen in the browse screen, ready to edit or delete.
    void takeArticle(const CustomArticles::Article& article);

    void cmdAdd_Click();
    void cmdSave_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdCancel_Click();

private:
    void idle();

    Services& m_services;
    Database& m_db;
    DocumentEngine& m_documents;
    QLineEdit* m_txtName;
    QLineEdit* m_txtDesc;
    QPushButton* m_cmdAdd;
    QPushButton* m_cmdEdit;
    QPushButton* m_cmdDelete;
    QPushButton* m_cmdSave;
    QPushButton* m_cmdCancel;
    QPushButton* m_cmddocbrowse;
    // True while an entry or a chosen article is on screen. It decides whether Cancel clears the
    // form back to idle or closes the dialog.
    bool m_undo = false;
};

// "Document Browse": finds an article by part of its name.
class frmdocbrowse : public QDialog {
    Q_OBJECT
public:
    frmdocbrowse(Services& s, Database& db, QWidget* parent = nullptr);

    QLineEdit* searchBox() const { return m_txtSearch; }
    QTableView* grid() const { return m_grid; }
    void cmdSearch_Click();
    void cmdReset_Click();

signals:
    void articleChosen(const CustomArticles::Article& article);

private:
    void showArticles(const QList<CustomArticles::Article>& articles);
    void cmdOK_Click();

    Services& m_services;
    Database& m_db;
    QLineEdit* m_txtSearch;
    QTableView* m_grid;
    RowModel* m_model;
    QPushButton* m_cmdOK;
    // The articles currently in the grid, in grid order. cmdOK_Click looks up the chosen article
    // by row number here.
    QList<CustomArticles::Article> m_shown;
};
