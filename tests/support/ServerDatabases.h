#pragma once

#include "data/Database.h"
#include "support/TestEnv.h"

#include <QCoreApplication>

// A database of its own on the test server, its tables in the public schema beside the
// case-insensitive text type, as a clinic's would be.
class ClinicServerDatabase {
public:
    ClinicServerDatabase()
        : m_name(QStringLiteral("clinic%1_%2").arg(QCoreApplication::applicationPid()).arg(++s_count)) {
        m_admin.openServer(TestEnv::serverAddress());
        m_admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name));
        m_admin.exec(QStringLiteral("CREATE DATABASE %1").arg(m_name));
        Database db;
        db.openServer(address());
        db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    }
    ~ClinicServerDatabase() { m_admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name)); }
    ServerAddress address() const {
        ServerAddress a = TestEnv::serverAddress();
        a.database = m_name;
        return a;
    }

private:
    static inline int s_count = 0;
    QString m_name;
    Database m_admin;
};
