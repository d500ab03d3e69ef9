#pragma once

#include "app/Session.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/ErrorLogTable.h"
#include "support/RecordingMessages.h"

#include <QTemporaryDir>
#include <memory>

// A fresh world for one test: a temporary folder holding a new qn.mdb with the schema
// and a small catalogue, a settings file of its own, recording messages, a fixed clock,
// and a Session over them whose exit hook records the code.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();

    QString folder() const { return m_dir.path(); }
    QString dbPath() const;
    // Whether this run's tests use the throwaway database server instead of a file
    // (PELLORA_TEST_ENGINE=postgresql, set by CTest for the _pg runs of a suite).
    static bool onServer();
    // The throwaway server's address (its own empty database for tests that need one).
    static ServerAddress serverAddress();
    // Opens a second connection to this test's database, as another workstation would.
    void openSecond(Database& other) const;
    // The small catalogue: Corvane (0) and Phytora (1) products with known links.
    void loadSmallCatalogue();

    QTemporaryDir m_dir;
    QString m_schema; // on the server: this test's own schema in the shared test database
    Database db;
    ErrorLogTable errorLog{db};
    std::unique_ptr<Settings> settings;
    RecordingMessages messages;
    Clock clock;
    std::unique_ptr<Session> session;
    QList<int> exitCodes;
};

// The program folder of the build tree (delivered qn.mdb, media) and the source tree.
QString builtProgramFolder();
QString sourceFolder();

#include <QApplication>
#include <QTimer>
#include <functional>

// Runs action on the first modal window of type W once it shows (polling, since the
// window's exec() starts after the call that opens it). Gives up after timeoutMs.
template <typename W> void whenModal(std::function<void(W*)> action, int timeoutMs = 5000) {
    auto* timer = new QTimer;
    auto started = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, started, timeoutMs] {
        *started += 20;
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(w);
        } else if (*started > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}
