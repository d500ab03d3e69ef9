#pragma once

#include <QMainWindow>
#include <QMap>
#include <functional>

struct Session;
class Dashboard;
class ListBar;
class PatientScreens;
class PrintScreens;
class SurveyScreens;
class OverdueViewer;
class MessageCenter;
class UpdateChecker;
class QLabel;
class QPushButton;
class QTimer;

// The main window: the one permanent window; every function starts from its navigation bar.
class frmmain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmmain(Session& s, QWidget* parent = nullptr);

    // The navigation bar's dispatch: acts on an item's key; unknown keys do nothing.
    void dispatch(const QString& key);
    // "X": asks first.
    void cmdClose_Click();
    // The one-shot start-up tasks (or, after a hide, only the overdue list's refresh).
    void tmrloadevent_Timer();

    ListBar* navigationBar() const { return m_bar; }
    OverdueViewer* overdueViewer() const { return m_viewer; }

    // Random numbers in [0, 1) for the tip of the day.
    std::function<double()> random;

    Dashboard* dashboard() const { return m_dashboard; }
    PatientScreens* patientScreens() const { return m_patients; }
    SurveyScreens* surveyScreens() const { return m_surveys; }
    PrintScreens* printScreens() const { return m_prints; }
    UpdateChecker* updateChecker() const { return m_updates; }
    MessageCenter* messageCenter() const { return m_messages; }

signals:
    void startupTasksDone();
    // Start-up work of later parts of the program; a failing receiver is skipped.
    void updateCheckDue();
    void messageDownloadDue();
    void tourRequested();

protected:
    // Any close the program did not start itself (the window manager's close, Alt+F4) asks
    // as "X" does.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildNavigationBar();
    void exitProgram();
    void openHelp();
    void openWeb();
    // Enables the item and makes the key run action.
    void wire(const QString& key, std::function<void()> action);
    void openSupplementWizard();
    void printWizardReport();

    Session& m_session;
    QLabel* m_topPic;
    ListBar* m_bar;
    OverdueViewer* m_viewer;
    Dashboard* m_dashboard;
    PatientScreens* m_patients;
    SurveyScreens* m_surveys;
    PrintScreens* m_prints;
    QTimer* m_tmrloadevent;
    UpdateChecker* m_updates = nullptr;
    MessageCenter* m_messages = nullptr;
    bool m_refreshRequest = false;
    QMap<QString, std::function<void()>> m_actions;
};
