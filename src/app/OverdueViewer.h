#pragma once

#include "app/OverdueSurveys.h"
#include "controls/ScreenKit.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;
class QTimer;
struct Session;

// The overdue-survey list inside the main window.
class OverdueViewer : public QWidget {
    Q_OBJECT
public:
    explicit OverdueViewer(Session& s, QWidget* parent = nullptr);

    void Layout(const QString& screenMode);
    // Runs the query 100 ms later; an empty result is announced only when asked.
    void Open(bool announceEmpty);
    void Close();
    // Runs the query again (after a hide).
    void refresh();
    bool isShowing() const;
    int rowCount() const;
    int selectedSurveyId() const { return m_selectedSurveyId; }

    QTableView* grid() const { return m_grid; }

    // The list's rows as the grid shows them.
    static QList<RowModel::Row> shownRows(const QList<OverdueSurveys::Row>& rows);

signals:
    // A survey was hidden: the main window refreshes the list through its start-up timer.
    void refreshRequested();

private:
    void runQuery();
    void hideCurrentRecord();

    Session& m_session;
    QLabel* m_caption;
    QTableView* m_grid;
    RowModel* m_model;
    QWidget* m_buttons;
    QTimer* m_datafire;
    bool m_announceEmpty = false;
    bool m_filling = false; // refilling the model moves the current row; that is no user action
    bool m_refreshing = false;
    int m_selectedSurveyId = 0;
};
