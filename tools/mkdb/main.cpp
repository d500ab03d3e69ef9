// Builds the delivered database from the schema and the catalogue text sources:
//   pellora-mkdb <catalogue folder> <output file>
#include "core/Files.h"
#include "data/CatalogueSource.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: pellora-mkdb <catalogue folder> <output file>\n";
        return 2;
    }
    const QString output = args.at(2);
    // Written beside the target and renamed, so a failed build never leaves a half database.
    try {
        Files::SideFile partial(output);
        {
            Database db;
            db.create(partial.path());
            Schema::create(db);
            db.exec(QStringLiteral("INSERT INTO ProgInfo (ProdSelect, progversion) VALUES (0, ?)"),
                    {QStringLiteral(PELLORA_VERSION)});
            CatalogueSource::importFolder(db, args.at(1));
            db.exec(QStringLiteral("VACUUM"));
            db.close();
        }
        Files::replace(partial.path(), output);
        partial.keep();
    } catch (const AppError& e) {
        err << "pellora-mkdb: " << e.description() << "\n";
        return 1;
    }
    return 0;
}
