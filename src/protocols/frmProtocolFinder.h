#pragma once

#include "protocols/ProtocolSearch.h"

#include <QDialog>
#include <QList>
#include <QString>

class Database;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class RowModel;
struct ProtocolState;
struct Services;
struct SurveyState;

// What the finder is handed by its opener.
struct ProtocolFinderContext {
    ProtocolFinderContext(Services& s, Database& database, ProtocolState& p, SurveyState& surveyState, QString mode)
        : services(s), db(database), protocols(p), survey(surveyState), callerMode(std::move(mode)) {}

    Services& services;
    Database& db;
    ProtocolState& protocols; // the collection for the protocol report
    SurveyState& survey;      // ComplaintProtocols and ComplaintIndex
    // "Protocol": collect protocols for the report; "Survey": attach one to a complaint line.
    QString callerMode;
};

// "Pellora Protocol Finder": finds protocols by a symptom, shows each one's supplements and
// comments, and either collects up to ten for the protocol report or attaches one to the
// survey's complaint line. Left only through "Close" (or, for a complaint line, "Add").
class frmProtocolFinder : public QDialog {
    Q_OBJECT
public:
    explicit frmProtocolFinder(ProtocolFinderContext context, QWidget* parent = nullptr);

    // The survey's way in: lists the protocols whose name or search words fit the complaint
    // text, or says there are none. Call before showing the finder.
    void LookUpComplaint(const QString& text);

    void cmdSearch_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdRemoveAll_Click();
    void cmdPrint_Click();
    void cmdCancel_Click();

    QTableView* grid() const { return m_datagrid1; }
    // The protocols listed, in grid order.
    const QList<ProtocolRow>& rows() const { return m_rows; }

signals:
    // "Print Report": the protocol report of ProtocolSelection is wanted.
    void printReportRequested();

private:
    // Lists the rows; true when there are any.
    bool fill(const QList<ProtocolRow>& rows);
    void noMatches(const QString& text);
    void currentRowChanged(int row);
    // The row the grid stands on; error 3021 when none.
    const ProtocolRow& currentRow() const;
    void updateButtons();

    ProtocolFinderContext m_context;
    bool m_surveyMode;
    QList<ProtocolRow> m_rows; // by grid row

    QLineEdit* m_txtSearch;
    QPushButton* m_cmdSearch;
    QTableView* m_datagrid1;
    RowModel* m_model;
    QPlainTextEdit* m_txtProtInf;
    QPlainTextEdit* m_txtAddComments;
    QListWidget* m_lstSelectedProtocols;
    QPushButton* m_cmdAdd;
    QPushButton* m_cmdRemove;
    QPushButton* m_cmdRemAll;
    QPushButton* m_cmdPrint;
    QPushButton* m_cmdCancel;
};
