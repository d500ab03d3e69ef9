#include "data/ServerBackup.h"

#include "core/AppError.h"
#include "core/Files.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "data/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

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

// Archive contents, as pg_restore --list names them.
struct Entry {
    QString type;   // "TABLE", "TABLE DATA", "FK CONSTRAINT", ...
    QString schema; // "-" for entries outside a schema
    QString tag;    // "ptdata", "ptdata ptdata_pkey", "casefold(text)"
    QString line;   // the listing's own line, for --use-list
    QString text;   // the line after its ids: "<type> <schema> <tag...> <owner>"
};

// The entry types the program's own objects come as; anything else in an archive (a view, a
// rule, a policy, ...) is not the program's.
const QStringList& knownTypes() {
    // Longest first: "TABLE DATA" must not be read as a table called DATA.
    static const QStringList types{QStringLiteral("SEQUENCE OWNED BY"),
                                   QStringLiteral("FK CONSTRAINT"),
                                   QStringLiteral("SEQUENCE SET"),
                                   QStringLiteral("TABLE DATA"),
                                   QStringLiteral("CONSTRAINT"),
                                   QStringLiteral("EXTENSION"),
                                   QStringLiteral("FUNCTION"),
                                   QStringLiteral("SEQUENCE"),
                                   QStringLiteral("TRIGGER"),
                                   QStringLiteral("COMMENT"),
                                   QStringLiteral("DEFAULT"),
                                   QStringLiteral("SCHEMA"),
                                   QStringLiteral("INDEX"),
                                   QStringLiteral("TABLE")};
    return types;
}

// Every entry of an archive; nothing when the server's tools cannot read it. An entry of an
// unknown type keeps its whole text as its type.
std::optional<QList<Entry>> entriesOf(const QString& archive) {
    const Run listed = run(QStringLiteral("pg_restore"), {QStringLiteral("--list"), archive});
    if (!listed.ok)
        return std::nullopt;
    QList<Entry> out;
    for (const QString& line : listed.output.split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // "<id>; <class oid> <oid> <type> <schema> <tag...> <owner>"
        QStringList words = line.simplified().split(u' ');
        if (words.size() < 4)
            continue;
        words = words.mid(3);
        const QString rest = words.join(u' ');
        Entry e;
        e.line = line;
        e.text = rest;
        for (const QString& type : knownTypes())
            if (rest.startsWith(type + u' ')) {
                e.type = type;
                break;
            }
        if (e.type.isEmpty()) {
            e.type = rest;
            out << e;
            continue;
        }
        words = rest.mid(e.type.size() + 1).split(u' ');
        e.schema = words.value(0);
        e.tag = words.mid(1, words.size() - 2).join(u' ');
        out << e;
    }
    return out;
}

// The schema and the case-insensitive text type the tables live in, whichever way the archive
// was made: the server keeps its own.
bool isAroundTheTables(const Entry& e) {
    static const QStringList around{QStringLiteral("EXTENSION - citext"), QStringLiteral("COMMENT - EXTENSION citext")};
    return e.type == QLatin1String("SCHEMA") ||
           (e.type == QLatin1String("COMMENT") && e.tag.startsWith(QLatin1String("SCHEMA "))) ||
           around.contains(e.text);
}

// An identifier as pg_dump writes it, unquoted.
QString unquoted(QString name) {
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

QString quoted(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// "schema.name" as pg_dump writes it; empty when it is not that.
std::optional<std::pair<QString, QString>> qualifiedName(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        R"(^((?:"(?:[^"]|"")+")|[A-Za-z_][A-Za-z0-9_$]*)\.((?:"(?:[^"]|"")+")|[A-Za-z_][A-Za-z0-9_$]*)$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return std::pair{unquoted(m.captured(1)), unquoted(m.captured(2))};
}

// Per table, its column and CHECK lines as the archive's CREATE TABLE has them: "name" ->
// "type NOT NULL DEFAULT ...", "CONSTRAINT name" -> "CHECK (...)".
using TableLines = QHash<QString, QHash<QString, QString>>;

// A CREATE TABLE's lines, or nothing when it makes a table some other way than the program.
std::optional<QHash<QString, QString>> linesOfTable(const QString& definition) {
    QHash<QString, QString> out;
    const QStringList lines = definition.split(u'\n');
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("CREATE TABLE ")) || !lines.first().endsWith(u'('))
        return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(u')')) {
            // Inheritance, partitions and storage options change what a table is.
            return line == QLatin1String(");") && i == lines.size() - 1 ? std::optional(out) : std::nullopt;
        }
        const QString item = line.endsWith(u',') ? line.chopped(1) : line;
        if (item.startsWith(QLatin1String("CONSTRAINT "))) {
            const qsizetype end = item.indexOf(u' ', 11);
            out.insert(item.left(end), item.mid(end + 1));
            continue;
        }
        const qsizetype space = item.startsWith(u'"') ? item.indexOf(u'"', 1) + 1 : item.indexOf(u' ');
        out.insert(unquoted(item.left(space)), item.mid(space + 1).trimmed());
    }
    return std::nullopt;
}

// What an archive holds, read without restoring anything.
struct Contents {
    QList<Entry> entries;
    // Each definition's SQL by "<type> <tag>", its schema written as "~".
    QHash<QString, QString> definitions;
    TableLines tables;
};

// The definitions as the server's tools write them out, one section per entry.
bool readDefinitions(const QString& archive, const QDir& work, Contents& c) {
    const QString sql = work.filePath(QStringLiteral("definitions.sql"));
    if (!run(QStringLiteral("pg_restore"),
             {QStringLiteral("--schema-only"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
              QStringLiteral("--file=") + sql, archive})
             .ok)
        return false;
    QFile f(sql);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression header(QStringLiteral(R"(^-- Name: (.*); Type: (.*); Schema: (.*); Owner: .*$)"));
    QString key;
    QString schema;
    QStringList body;
    auto close = [&] {
        if (key.isEmpty())
            return;
        QString text = body.join(u'\n');
        if (schema != QLatin1String("-"))
            text.replace(schema + u'.', QStringLiteral("~."));
        c.definitions.insert(key, text);
        body.clear();
    };
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).chopped(1);
        if (const QRegularExpressionMatch m = header.match(line); m.hasMatch()) {
            close();
            key = m.captured(2) + u' ' + m.captured(1);
            schema = m.captured(3);
            continue;
        }
        // Comments, and the settings every section of a dump is written under.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("--")) || line.startsWith(u'\\') ||
            line.startsWith(QLatin1String("SET ")) || line.startsWith(QLatin1String("SELECT pg_catalog.set_config(")))
            continue;
        body << line;
    }
    close();
    for (const Entry& e : c.entries) {
        if (e.type != QLatin1String("TABLE"))
            continue;
        const auto lines = linesOfTable(c.definitions.value(e.type + u' ' + e.tag));
        if (!lines)
            return false;
        c.tables.insert(e.tag, *lines);
    }
    return true;
}

// Nothing, with why in read, when the tools cannot read the archive or it defines its tables
// in a way the program never does.
std::optional<Contents> contentsOf(const QString& archive, const QDir& work, Backup::FileCheck& read) {
    Contents c;
    auto entries = entriesOf(archive);
    if (!entries) {
        read = Backup::FileCheck::NotADatabase;
        return std::nullopt;
    }
    c.entries = std::move(*entries);
    if (!readDefinitions(archive, work, c)) {
        read = Backup::FileCheck::NotPellora;
        return std::nullopt;
    }
    return c;
}

// The server's own objects, as the program made them there, read through an archive of its
// definitions alone.
Contents serverContents(const ServerAddress& server, const QString& schema, const QDir& work) {
    const QString file = work.filePath(QStringLiteral("server.dbk"));
    const Run made =
        run(QStringLiteral("pg_dump"),
            {QStringLiteral("--format=custom"), QStringLiteral("--schema-only"), QStringLiteral("--no-owner"),
             QStringLiteral("--no-privileges"), QStringLiteral("--schema=") + schema, QStringLiteral("--file=") + file,
             QStringLiteral("--dbname=") + conninfo(server)});
    Backup::FileCheck read = Backup::FileCheck::Ok;
    const auto contents = made.ok ? contentsOf(file, work, read) : std::nullopt;
    if (!contents)
        throw AppError(ErrorNumber::FileAccess,
                       QStringLiteral("The server's own tables could not be read. %1").arg(made.errors));
    return *contents;
}

QSet<QString> keysOf(const QList<Entry>& entries) {
    QSet<QString> keys;
    for (const Entry& e : entries)
        keys.insert(e.type + u' ' + e.tag);
    return keys;
}

// Whether the archive holds the program's tables and nothing else: every object it defines is
// one the server has too, every key and constraint the server has on its tables is there, and
// every column is as the program makes it (one an upgrade adds may be missing).
bool matches(const Contents& theirs, const Contents& ours) {
    const QSet<QString> known = keysOf(ours.entries);
    QSet<QString> present;
    QStringList tables;
    for (const Entry& e : theirs.entries) {
        if (isAroundTheTables(e))
            continue;
        QString key = e.type + u' ' + e.tag;
        if (e.type == QLatin1String("TABLE DATA"))
            key = QStringLiteral("TABLE ") + e.tag;
        else if (e.type == QLatin1String("SEQUENCE SET"))
            key = QStringLiteral("SEQUENCE ") + e.tag;
        if (!known.contains(key))
            return false;
        // A table's columns are compared one by one below; anything else as the server has it.
        if (e.type != QLatin1String("TABLE") && e.type != QLatin1String("TABLE DATA") &&
            e.type != QLatin1String("SEQUENCE SET") && theirs.definitions.value(key) != ours.definitions.value(key))
            return false;
        present.insert(key);
        if (e.type == QLatin1String("TABLE"))
            tables << e.tag;
    }
    if (!Schema::holdsPermanentTables(tables))
        return false;
    for (const Entry& e : ours.entries) {
        const bool key = e.type == QLatin1String("CONSTRAINT") || e.type == QLatin1String("FK CONSTRAINT");
        if (key && tables.contains(e.tag.section(u' ', 0, 0)) && !present.contains(e.type + u' ' + e.tag))
            return false;
    }
    for (auto table = theirs.tables.begin(); table != theirs.tables.end(); ++table) {
        const auto expected = ours.tables.value(table.key());
        for (auto it = table->begin(); it != table->end(); ++it)
            if (!expected.contains(it.key()) || expected.value(it.key()) != *it)
                return false;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!table->contains(it.key()) && !Schema::addedByUpgrade(table.key(), it.key()))
                return false;
    }
    return true;
}

// The script that puts the archive's rows into the server's own tables: the archive's data
// sections only, each checked to be a COPY into a known table and column, or a sequence's
// position. Nothing else of the archive reaches the server. Empty when anything else is there.
bool writeLoadScript(const QString& archive, const Contents& theirs, const Contents& ours, const QString& schema,
                     const QDir& work, const QString& script) {
    // Rows go in an order that satisfies the foreign keys (patients before their surveys);
    // tables the program does not copy (its version, its work tables) come after.
    QStringList order;
    for (const Schema::TableColumns& t : Schema::copyableTables())
        order << t.table.toLower();
    QList<Entry> data;
    for (const Entry& e : theirs.entries)
        if (e.type == QLatin1String("TABLE DATA") || e.type == QLatin1String("SEQUENCE SET"))
            data << e;
    std::stable_sort(data.begin(), data.end(), [&](const Entry& a, const Entry& b) {
        auto rank = [&](const Entry& e) {
            if (e.type == QLatin1String("SEQUENCE SET"))
                return int(order.size()) + 1;
            const qsizetype at = order.indexOf(e.tag);
            return at < 0 ? int(order.size()) : int(at);
        };
        return rank(a) < rank(b);
    });
    const QString list = work.filePath(QStringLiteral("data.list"));
    const QString rows = work.filePath(QStringLiteral("data.sql"));
    {
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        for (const Entry& e : data)
            f.write((e.line + u'\n').toUtf8());
    }
    if (!run(QStringLiteral("pg_restore"), {QStringLiteral("--data-only"), QStringLiteral("--use-list=") + list,
                                            QStringLiteral("--file=") + rows, archive})
             .ok)
        return false;

    QFile in(rows);
    QFile out(script);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QString qschema = quoted(schema);
    QStringList tables;
    for (const Entry& e : ours.entries)
        if (e.type == QLatin1String("TABLE"))
            tables << qschema + u'.' + quoted(e.tag);
    out.write(QStringLiteral("SET client_min_messages = warning;\n"
                             "TRUNCATE %1;\n")
                  .arg(tables.join(QStringLiteral(", ")))
                  .toUtf8());
    static const QRegularExpression copy(QStringLiteral(R"(^COPY (\S+) \((.*)\) FROM stdin;$)"));
    static const QRegularExpression setval(
        QStringLiteral(R"(^SELECT pg_catalog\.setval\('((?:[^']|'')+)', (\d{1,19}), (true|false)\);$)"));
    const QSet<QString> serverKeys = keysOf(ours.entries);
    bool inRows = false;
    while (!in.atEnd()) {
        const QByteArray raw = in.readLine();
        if (inRows) {
            out.write(raw);
            if (raw == "\\.\n")
                inRows = false;
            continue;
        }
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")) || line.startsWith(QLatin1String("SET ")) ||
            line.startsWith(QLatin1String("\\restrict ")) || line.startsWith(QLatin1String("\\unrestrict ")) ||
            line == QLatin1String("SELECT pg_catalog.set_config('search_path', '', false);"))
            continue;
        if (const QRegularExpressionMatch m = copy.match(line); m.hasMatch()) {
            const auto name = qualifiedName(m.captured(1));
            if (!name || !ours.tables.contains(name->second))
                return false;
            const auto& columns = ours.tables[name->second];
            QStringList names;
            for (const QString& c : m.captured(2).split(QStringLiteral(", "))) {
                const QString column = unquoted(c.trimmed());
                if (!columns.contains(column))
                    return false;
                names << quoted(column);
            }
            out.write(QStringLiteral("COPY %1.%2 (%3) FROM stdin;\n")
                          .arg(qschema, quoted(name->second), names.join(QStringLiteral(", ")))
                          .toUtf8());
            inRows = true;
            continue;
        }
        if (const QRegularExpressionMatch m = setval.match(line); m.hasMatch()) {
            const auto name = qualifiedName(QString(m.captured(1)).replace(QStringLiteral("''"), QStringLiteral("'")));
            if (!name || !serverKeys.contains(QStringLiteral("SEQUENCE ") + name->second))
                return false;
            out.write(QStringLiteral("SELECT pg_catalog.setval('%1', %2, %3);\n")
                          .arg(QString(qschema + u'.' + quoted(name->second)).replace(u'\'', QStringLiteral("''")),
                               m.captured(2), m.captured(3))
                          .toUtf8());
            continue;
        }
        return false;
    }
    if (inRows)
        return false;
    // A sequence behind its table's rows would give the next patient an id already taken.
    for (const Schema::TableColumns& t : Schema::copyableTables()) {
        if (t.idColumn.isEmpty())
            continue;
        const QString table = qschema + u'.' + quoted(t.table.toLower());
        out.write(QStringLiteral("SELECT pg_catalog.setval(x.s, x.m) FROM (SELECT "
                                 "pg_catalog.pg_get_serial_sequence('%1', '%2') AS s, max(%3) AS m FROM %4) x "
                                 "WHERE x.m > coalesce(pg_catalog.pg_sequence_last_value(x.s::regclass), 0);\n")
                      .arg(QString(table).replace(u'\'', QStringLiteral("''")), t.idColumn.toLower(),
                           quoted(t.idColumn.toLower()), table)
                      .toUtf8());
    }
    // Open workstations learn from this that the data under them was replaced.
    if (ours.tables.value(QStringLiteral("proginfo")).contains(QStringLiteral("restoredat")))
        out.write(QStringLiteral("UPDATE %1.proginfo SET restoredat = '%2';\n")
                      .arg(qschema, DateText::toDb(QDateTime::currentDateTime()))
                      .toUtf8());
    return out.flush();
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
    if (check(server, side.path()) != Backup::FileCheck::Ok)
        throw AppError(ErrorNumber::FileAccess, QStringLiteral("The backup that was written does not read back."));
    Files::replace(side.path(), target);
    side.keep();
}

Backup::FileCheck check(const ServerAddress& server, const QString& archive) {
    if (!QFileInfo(archive).isFile())
        return Backup::FileCheck::Missing;
    QTemporaryDir work;
    const QDir dir(work.path());
    Backup::FileCheck read = Backup::FileCheck::Ok;
    const auto theirs = contentsOf(archive, dir, read);
    if (!theirs)
        return read;
    const auto ours = serverContents(server, schemaOf(server), dir);
    return matches(*theirs, ours) ? Backup::FileCheck::Ok : Backup::FileCheck::NotPellora;
}

void restore(const ServerAddress& server, const QString& archive) {
    const QString schema = schemaOf(server);
    QTemporaryDir work; // private to this user: the rows pass through it
    const QDir dir(work.path());
    const Contents ours = serverContents(server, schema, dir);
    Backup::FileCheck read = Backup::FileCheck::Ok;
    const auto theirs = contentsOf(archive, dir, read);
    const QString script = dir.filePath(QStringLiteral("restore.sql"));
    if (!theirs || !matches(*theirs, ours) || !writeLoadScript(archive, *theirs, ours, schema, dir, script))
        throw AppError(ErrorNumber::FileAccess,
                       QStringLiteral("The file %1 is not a Pellora backup.").arg(QDir::toNativeSeparators(archive)));
    // One transaction: a restore that fails half-way leaves the old rows in place.
    const Run restored = run(QStringLiteral("psql"),
                             {QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"),
                              QStringLiteral("--single-transaction"), QStringLiteral("--set=ON_ERROR_STOP=1"),
                              QStringLiteral("--dbname=") + conninfo(server), QStringLiteral("--file=") + script});
    if (!restored.ok)
        throw AppError(ErrorNumber::FileAccess,
                       QStringLiteral("The server refused the backup. %1").arg(restored.errors));
}

} // namespace ServerBackup
