#include "data/ServerSetup.h"

#include "core/AppError.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Schema.h"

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

// A file's integer column may hold text (an empty entry); a server's holds numbers only.
QVariant forServer(const QVariant& v) {
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return {};
    return v;
}

// Copies the rows of one table; the statement is prepared once, the rows bound one by one.
void copyRows(Database& file, Database& server, const Schema::TableColumns& t) {
    const QSet<QString> present = columnsOf(file, t.table);
    QStringList columns;
    for (const QString& c : t.columns)
        if (present.contains(c.toLower()))
            columns << c;
    if (columns.isEmpty())
        return;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery insert(server.connection());
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(t.table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!insert.prepare(sql))
        throw Database::toAppError(insert.lastError(), sql);
    QSqlQuery rows = file.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), t.table));
    while (rows.next()) {
        for (int i = 0; i < columns.size(); ++i)
            insert.bindValue(i, forServer(rows.value(i)));
        if (!insert.exec())
            throw Database::toAppError(insert.lastError(), sql);
    }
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
    const qint64 serverHigh =
        server.scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(t.idColumn, t.table)).toLongLong();
    const qint64 high = std::max(fileHigh, serverHigh);
    // setval(..., false) makes the value itself the next one.
    server.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?, false)"),
                {t.table.toLower(), t.idColumn.toLower(), high + 1});
}

void loadDeliveredCatalogue(Database& server, const QString& deliveredFile) {
    Database file;
    file.open(deliveredFile);
    server.immediateTransaction([&] {
        for (const Schema::TableColumns& t : Schema::copyableTables()) {
            static const QStringList catalogue{QStringLiteral("vitamins"), QStringLiteral("protocols"),
                                               QStringLiteral("vitnutrient"), QStringLiteral("nutrientlimit"),
                                               QStringLiteral("proginfo")};
            if (!catalogue.contains(t.table.toLower()))
                continue;
            server.exec(QStringLiteral("DELETE FROM %1").arg(t.table));
            copyRows(file, server, t);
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
            copyRows(file, server, t);
            setSequence(file, server, t);
        }
    });
    return result;
}

} // namespace ServerSetup
