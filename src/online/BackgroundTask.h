#pragma once

#include "online/OnlineConfig.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>

// One piece of work with the server on a thread of its own, so that the window never waits
// for a server. Its end is handed back on the owner's thread. Destroying the task (the program
// closing) calls the work off and waits at most until the work's deadline; the work holds
// nothing of the owner's, so whatever is left of it may end on its own.
class BackgroundTask : public QObject {
    Q_OBJECT
public:
    explicit BackgroundTask(QObject* owner);
    ~BackgroundTask() override;

    // work runs on the other thread within a budget of timeLimit; it must capture nothing
    // that the owner's thread may destroy. done runs on this object's thread afterwards,
    // unless this object is gone by then. False, doing nothing, while earlier work runs.
    bool start(std::chrono::milliseconds timeLimit, std::function<void(const Online::Budget&)> work,
               std::function<void()> done);
    bool running() const { return bool(m_thread); }

private:
    QPointer<QThread> m_thread;
    Online::Budget m_budget;
    std::shared_ptr<std::atomic_bool> m_stop;
};
