#include "online/BackgroundTask.h"

#include <QThread>

BackgroundTask::BackgroundTask(QObject* owner) : QObject(owner) {}

BackgroundTask::~BackgroundTask() {
    if (!m_thread)
        return;
    m_stop->store(true);
    // A thread that is still running now stays unowned; it deletes itself when it ends.
    m_thread->wait(m_budget.deadline);
}

bool BackgroundTask::start(std::chrono::milliseconds timeLimit, std::function<void(const Online::Budget&)> work,
                           std::function<void()> done) {
    if (m_thread)
        return false;
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_budget = Online::Budget{QDeadlineTimer(timeLimit), m_stop};
    QThread* thread = QThread::create([work = std::move(work), budget = m_budget] {
        // Nothing may escape a thread's function; the work's own result says it failed.
        try {
            work(budget);
        } catch (...) {
        }
    });
    thread->setObjectName(QStringLiteral("BackgroundTask"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Queued to this object's thread, and dropped with this object.
    connect(thread, &QThread::finished, this, [this, done = std::move(done)] {
        m_thread = nullptr;
        if (done)
            done();
    });
    m_thread = thread;
    thread->start();
    return true;
}
