#pragma once

#include "app/DashboardCounts.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
struct Session;

// The main window's own page while no overdue list is up: the clinic, today's date, the
// everyday actions as large buttons, and a few counts. The counts are read after the
// window shows and again whenever it comes back to the front, never while it opens.
class Dashboard : public QWidget {
    Q_OBJECT
public:
    // available tells whether the navigation item of an action can run yet.
    Dashboard(Session& s, std::function<bool(const QString& key)> available, QWidget* parent = nullptr);

    // Shows this page exactly while other is hidden.
    void standInFor(QWidget* other);
    // Reads the clinic and the counts again and enables the actions that can run.
    void refresh();
    const DashboardCounts::Counts& counts() const { return m_counts; }

signals:
    // A navigation key: "New Survey", "Edit Patient" or "Print Education".
    void actionChosen(const QString& key);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshSoon();

    Session& m_session;
    std::function<bool(const QString&)> m_available;
    QWidget* m_other = nullptr;
    QWidget* m_watchedWindow = nullptr;
    bool m_refreshPending = false;
    DashboardCounts::Counts m_counts;
    QLabel* m_clinic;
    QLabel* m_today;
    QList<QPushButton*> m_actions;
    QLabel* m_patients;
    QLabel* m_surveys;
    QLabel* m_refills;
    QLabel* m_dataInUse;
};
