#include "data/ServerBackup.h"

#include "core/AppError.h"
#include "core/Files.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

constexpr int kToolTimeoutMs = 10 * 60 * 1000;

QString tool(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    // Debian keeps the server's tools out of PATH, one folder per major version; the newest
    // can read archives of every older server.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v)});
        if (!found.isEmpty())
            return found;
    }
    throw AppError(ErrorNumber::FileAccess, QStringLiteral("The program %1 is not installed.").arg(name));
}

// The connection as the tools take it; the password comes from ~/.pgpass, as for the program.
QString conninfo(const ServerAddress& a) {
    auto quoted = [](QString v) {
        v.replace(u'\\', QStringLiteral("\\\\"));
        v.replace(u'\'', QStringLiteral("\\'"));
        return u'\'' + v + u'\'';
    };
    QStringList words{QStringLiteral("host=") + quoted(a.host), QStringLiteral("port=%1").arg(a.port),
                      QStringLiteral("dbname=") + quoted(a.database)};
    if (!a.user.isEmpty())
        words << QStringLiteral("user=") + quoted(a.user);
    for (const auto& [key, value] : a.options)
        words << key + u'=' + quoted(value);
    return words.join(u' ');
}

struct Run {
    bool ok;
    QString output;
    QString errors;
};

Run run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(tool(program), arguments);
    if (!p.waitForStarted() || !p.waitForFinished(kToolTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {false, {}, QStringLiteral("%1 did not finish.").arg(program)};
    }
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

// The tables an archive lists, in lower case ("TABLE DATA" lines name each table once).
QStringList tablesListed(const QString& listing) {
    QStringList out;
    for (const QString& line : listing.split(u'\n')) {
        if (line.startsWith(u';'))
            continue;
        const QStringList words = line.simplified().split(u' ');
        const qsizetype at = words.indexOf(QStringLiteral("TABLE"));
        if (at >= 0 && at + 2 < words.size() && (at == 0 || words[at - 1] != QLatin1String("ACL")) &&
            words[at + 1] != QLatin1String("DATA"))
            out << words[at + 2].toLower();
    }
    return out;
}

} // namespace

namespace ServerBackup {

QString schemaOf(const ServerAddress& server) {
    Database db;
    db.openServer(server);
    return db.scalar(QStringLiteral("SELECT current_schema()")).toString();
}

void dump(const ServerAddress& server, const QString& target) {
    const QString schema = schemaOf(server);
    Files::SideFile side(target);
    const Run made = run(QStringLiteral("pg_dump"),
                         {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                          QStringLiteral("--no-privileges"), QStringLiteral("--schema=") + schema,
                          QStringLiteral("--file=") + side.path(), QStringLiteral("--dbname=") + conninfo(server)});
    if (!made.ok)
        throw AppError(ErrorNumber::FileAccess,
                       QStringLiteral("The server's data could not be saved. %1").arg(made.errors));
    if (check(side.path()) != Backup::FileCheck::Ok)
        throw AppError(ErrorNumber::FileAccess, QStringLiteral("The backup that was written does not read back."));
    Files::replace(side.path(), target);
    side.keep();
}

Backup::FileCheck check(const QString& archive) {
    if (!QFileInfo(archive).isFile())
        return Backup::FileCheck::Missing;
    const Run listed = run(QStringLiteral("pg_restore"), {QStringLiteral("--list"), archive});
    if (!listed.ok)
        return Backup::FileCheck::NotADatabase;
    return Schema::holdsPermanentTables(tablesListed(listed.output)) ? Backup::FileCheck::Ok
                                                                     : Backup::FileCheck::NotPellora;
}

void restore(const ServerAddress& server, const QString& archive) {
    // Everything but the schema itself: the schema stays, since the server's own objects in it
    // (the case-insensitive text type, in a clinic's public schema) forbid dropping it.
    const Run listed = run(QStringLiteral("pg_restore"), {QStringLiteral("--list"), archive});
    if (!listed.ok)
        throw AppError(ErrorNumber::FileAccess, QStringLiteral("The server refused the backup. %1").arg(listed.errors));
    QTemporaryFile contents;
    if (!contents.open())
        throw AppError(ErrorNumber::FileAccess,
                       QStringLiteral("The backup could not be read: %1").arg(contents.errorString()));
    for (const QString& line : listed.output.split(u'\n')) {
        const QStringList words = line.simplified().split(u' ');
        const bool schema =
            words.size() > 5 && (words[3] == QLatin1String("SCHEMA") ||
                                 (words[3] == QLatin1String("COMMENT") && words[5] == QLatin1String("SCHEMA")));
        if (!schema)
            contents.write((line + u'\n').toUtf8());
    }
    contents.close();
    // One transaction: a restore that fails half-way leaves the old tables in place.
    const Run restored = run(
        QStringLiteral("pg_restore"),
        {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
         QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
         QStringLiteral("--use-list=") + contents.fileName(), QStringLiteral("--dbname=") + conninfo(server), archive});
    if (!restored.ok)
        throw AppError(ErrorNumber::FileAccess,
                       QStringLiteral("The server refused the backup. %1").arg(restored.errors));
}

} // namespace ServerBackup
