#include "data/ServerSetup.h"

#include "core/AppError.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/SearchText.h"

#include <QDir>
#include <QSet>
#include <QSqlQuery>

namespace {

QSet<QString> columnsOf(Database& file, const QString& table) {
    QSet<QString> out;
    QSqlQuery q = file.exec(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next())
        out.insert(q.value(0).toString().toLower());
    return out;
}

// The next id is past every id the file ever gave out, deleted ones included.
void setSequence(Database& file, Database& server, const Schema::TableColumns& t) {
    if (t.idColumn.isEmpty())
        return;
    const qint64 fileHigh =
        file.scalar(QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE "
                                   "NOCASE), 0), coalesce((SELECT max(%1) FROM %2), 0))")
                        .arg(t.idColumn, t.table),
                    {t.table})
            .toLongLong();
    ServerSetup::idsPast(server, t.table, t.idColumn, fileHigh + 1);
}

void loadDeliveredCatalogue(Database& server, const QString& deliveredFile) {
    Database file;
    file.open(deliveredFile);
    const QStringList catalogue{QStringLiteral("vitamins"), QStringLiteral("protocols"), QStringLiteral("vitnutrient"),
                                QStringLiteral("nutrientlimit"), QStringLiteral("proginfo")};
    server.immediateTransaction([&] {
        for (const Schema::TableColumns& t : Schema::copyableTables()) {
            if (!catalogue.contains(t.table.toLower()))
                continue;
            server.exec(QStringLiteral("DELETE FROM %1").arg(t.table));
            ServerSetup::copyRows(file, server, t.table, t.columns);
            setSequence(file, server, t);
        }
    });
}

const QString kCaption = QStringLiteral("Move Data to Server");

QString dataFile(const Services& s) {
    const QString found = Files::findNoCase(s.DataFolder, QStringLiteral("qn.mdb"));
    return found.isEmpty() ? QDir(s.DataFolder).filePath(QStringLiteral("qn.mdb")) : found;
}

// Moves the file and says how it went; true when the data is on the server.
bool moveAndTell(Services& s, const ServerAddress& address) {
    Messages& m = s.messages;
    ServerSetup::MoveResult result = ServerSetup::MoveResult::Moved;
    try {
        Database server;
        server.openServer(address);
        result = ServerSetup::moveFileToServer(dataFile(s), server);
    } catch (const AppError& e) {
        m.show(QStringLiteral("The data could not be moved to the server. %1 Your data has not been changed.")
                   .arg(e.description()),
               ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        return false;
    }
    if (result == ServerSetup::MoveResult::ServerHoldsPatients) {
        m.show(QStringLiteral("The server database %1 already holds patients. Nothing has been copied.")
                   .arg(address.display()),
               ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        return false;
    }
    s.settings.setText(QStringLiteral("Path"), QStringLiteral("Server"), address.toText());
    s.settings.sync();
    m.show(QStringLiteral("The data has been moved to the server %1. Every workstation of the clinic can now use it; "
                          "please restart Pellora.")
               .arg(address.display()),
           ErrorTrap::ProductTitle, MsgIcon::Information);
    return true;
}

} // namespace

namespace ServerSetup {

void MoveDataToServer(Services& s) {
    Messages& m = s.messages;
    bool ok = false;
    const QString current = s.settings.text(QStringLiteral("Path"), QStringLiteral("Server"));
    const QString text = m.inputText(kCaption,
                                     QStringLiteral("The address of the clinic's database server, such as "
                                                    "postgresql://server/pellora. The password is read from the file "
                                                    ".pgpass in your home folder."),
                                     current.isEmpty() ? QStringLiteral("postgresql://") : current, &ok);
    if (!ok || text.trimmed().isEmpty())
        return;
    ServerAddress address;
    try {
        address = ServerAddress::parse(text);
    } catch (const AppError& e) {
        m.show(e.description(), ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        return;
    }
    if (!address.isValid())
        return;
    if (!m.askYesNo(QStringLiteral("Every patient, survey and schedule of this workstation's data will be copied to "
                                   "the server %1. Do you want to continue?")
                        .arg(address.display()),
                    ErrorTrap::ProductTitle, MsgIcon::Question))
        return;
    if (moveAndTell(s, address))
        s.endProgram(0);
}

void MoveRun(Services& s) {
    const ServerAddress address = configured(s.settings);
    if (!address.isValid()) {
        s.messages.show(QStringLiteral("No database server is set. Set Path/Server to the server's address first."),
                        ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        s.endProgram(1);
    }
    s.endProgram(moveAndTell(s, address) ? 0 : 1);
}

void copyRows(Database& file, Database& server, const QString& table, const QStringList& columns,
              const std::optional<FoldedCopy>& fold) {
    const QSet<QString> present = columnsOf(file, table);
    // A file's number column may hold text (an empty entry); a server's holds numbers only.
    QSet<QString> numbers;
    QSqlQuery serverColumns = server.exec(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                         "table_schema = current_schema() AND table_name = ? AND "
                                                         "udt_name IN ('int2', 'int4', 'int8', 'float4', 'float8')"),
                                          {table.toLower()});
    while (serverColumns.next())
        numbers.insert(serverColumns.value(0).toString().toLower());

    QStringList copied;
    for (const QString& c : columns)
        if (present.contains(c.toLower()))
            copied << c;
    if (copied.isEmpty())
        return;
    const qsizetype nameAt = fold ? copied.indexOf(fold->name) : -1;
    QStringList inserted = copied;
    if (fold)
        inserted << fold->folded;
    QStringList marks;
    for (qsizetype i = 0; i < inserted.size(); ++i)
        marks << QStringLiteral("?");
    // Prepared once, the rows bound one by one.
    QSqlQuery insert(server.connection());
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, inserted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!insert.prepare(sql))
        throw Database::toAppError(insert.lastError(), sql);
    QSqlQuery rows =
        file.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(copied.join(QStringLiteral(", ")), table));
    while (rows.next()) {
        for (int i = 0; i < copied.size(); ++i) {
            const QVariant v = rows.value(i);
            const bool blank = v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
            insert.bindValue(i, blank && numbers.contains(copied[i].toLower()) ? QVariant() : v);
        }
        if (fold) {
            const QVariant name = nameAt < 0 ? QVariant() : rows.value(int(nameAt));
            insert.bindValue(int(copied.size()),
                             name.isNull() ? QVariant() : QVariant(SearchText::folded(name.toString())));
        }
        if (!insert.exec())
            throw Database::toAppError(insert.lastError(), sql);
    }
}

void idsPast(Database& server, const QString& table, const QString& idColumn, qint64 atLeast) {
    // setval(..., false) makes the value itself the next one; nextval keeps any id given out before.
    server.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), greatest(?, (SELECT coalesce(max(%2), 0) + "
                               "1 FROM %1), nextval(pg_get_serial_sequence(?, ?))), false)")
                    .arg(table, idColumn),
                {table.toLower(), idColumn.toLower(), atLeast, table.toLower(), idColumn.toLower()});
}

ServerAddress configured(const Settings& settings) {
    return ServerAddress::parse(settings.text(QStringLiteral("Path"), QStringLiteral("Server")));
}

void prepare(Database& server, const QString& deliveredFile) {
    if (Schema::isEmpty(server)) {
        Schema::create(server);
        loadDeliveredCatalogue(server, deliveredFile);
        return;
    }
    Schema::upgrade(server);
}

MoveResult moveFileToServer(const QString& filePath, Database& server) {
    Database file;
    file.open(filePath);
    Schema::upgrade(file);
    if (Schema::isEmpty(server))
        Schema::create(server);
    else
        Schema::upgrade(server);
    MoveResult result = MoveResult::Moved;
    server.immediateTransaction([&] {
        if (server.scalar(QStringLiteral("SELECT count(*) FROM ptdata")).toLongLong() > 0) {
            result = MoveResult::ServerHoldsPatients;
            return;
        }
        const QList<Schema::TableColumns> all = Schema::copyableTables();
        // Emptied in reverse, so no row is left pointing at a deleted patient.
        for (auto t = all.crbegin(); t != all.crend(); ++t)
            server.exec(QStringLiteral("DELETE FROM %1").arg(t->table));
        for (const Schema::TableColumns& t : all) {
            copyRows(file, server, t.table, t.columns);
            setSequence(file, server, t);
        }
    });
    return result;
}

} // namespace ServerSetup
