#pragma once

#include "app/Clock.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "data/Database.h"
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
    // The small catalogue: Corvane (0) and Phytora (1) products with known links.
    void loadSmallCatalogue();

    QTemporaryDir m_dir;
    Database db;
    std::unique_ptr<Settings> settings;
    RecordingMessages messages;
    Clock clock;
    std::unique_ptr<Session> session;
    QList<int> exitCodes;
};

// The program folder of the build tree (delivered qn.mdb, media) and the source tree.
QString builtProgramFolder();
QString sourceFolder();
