#pragma once

#include "online/OnlineConfig.h"
#include "online/UpdateCheck.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>

class BackgroundTask;
class QLabel;
class QPushButton;
struct Services;

// The small borderless box that says what is going on while the program waits.
class frmwait : public QWidget {
    Q_OBJECT
public:
    frmwait(const QString& text, QWidget* owner);
    QString text() const;

private:
    QLabel* m_label;
};

// "Update Available": offers the newer release the check found.
class frmFTP : public QDialog {
    Q_OBJECT
public:
    frmFTP(const QString& yourVersion, const QString& newVersion, QWidget* owner = nullptr);

    QString yourVersion() const;
    QString newVersion() const;

signals:
    // Yes: the caller starts the updater and ends the program.
    void updateAccepted();

private:
    QLabel* m_lblYourVersion;
    QLabel* m_lblNewVersion;
    QPushButton* m_cmdYes;
    QPushButton* m_cmdNo;
};

// The update check as the main window runs it: at start-up (silent without a configuration)
// and from " Check for Updates". The server is asked in the background; the outcome comes
// back here, and only a check the user asked for shows the wait box meanwhile.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    UpdateChecker(Services& s, std::function<void()> shutDown, QWidget* owner);

    // automatic: started by the start-up counter, so a missing configuration says nothing.
    // While a check runs, asking again joins it.
    void run(bool automatic);
    bool running() const;

    // The update window of the last check that found one, while it is open.
    frmFTP* updateWindow() const { return m_window; }

    // Seams: the configuration, the installed version and where the download goes.
    std::function<OnlineConfig()> loadConfig;
    QString installedVersion;
    QString downloadFolder;
    std::chrono::milliseconds timeLimit = Online::CheckTimeLimit;

signals:
    // The wait box of a check the user asked for is up.
    void waitShown(frmwait* box);
    void checkFinished(Online::UpdateCheckResult result);

private:
    void finish(const Online::UpdateCheckResult& result);
    void startUpdater();

    Services& m_s;
    std::function<void()> m_shutDown;
    QPointer<QWidget> m_owner;
    QPointer<frmFTP> m_window;
    QPointer<frmwait> m_wait;
    BackgroundTask* m_task;
};
