#pragma once

#include <QMainWindow>

struct Session;
class QTimer;

// The main window: the one permanent window; every function starts from it.
class frmmain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmmain(Session& s, QWidget* parent = nullptr);
    // The one-shot start-up timer's work: tip of the day (skipped by /T).
    void runStartupTimer();
    std::function<double()> random;

signals:
    void startupTimerDone();

private:
    Session& m_session;
    QTimer* m_tmrStartup;
};
