// Builds the delivered databases from the schema and the catalogue text sources:
//   pellora-mkdb <catalogue folder> <output file>            the working database qn.mdb
//   pellora-mkdb --empty <output file>                      _qn.mdb: the layout, no catalogue
//   pellora-mkdb --update <catalogue folder> <output file>  _update.mdb: the catalogue of a release
#include "core/Files.h"
#include "data/CatalogueSource.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    enum class Kind { Working, Empty, Update } kind = Kind::Working;
    if (!args.isEmpty() && args.first() == QLatin1String("--empty")) {
        kind = Kind::Empty;
        args.removeFirst();
    } else if (!args.isEmpty() && args.first() == QLatin1String("--update")) {
        kind = Kind::Update;
        args.removeFirst();
    }
    if (args.size() != (kind == Kind::Empty ? 1 : 2)) {
        err << "usage: pellora-mkdb <catalogue folder> <output file>\n"
               "       pellora-mkdb --empty <output file>\n"
               "       pellora-mkdb --update <catalogue folder> <output file>\n";
        return 2;
    }
    const QString output = args.last();
    // Written beside the target and renamed, so a failed build never leaves a half database.
    try {
        Files::SideFile partial(output);
        {
            Database db;
            db.create(partial.path());
            Schema::create(db);
            // The update file carries only its catalogue; the other two hold the one ProgInfo row.
            if (kind != Kind::Update)
                db.exec(QStringLiteral("INSERT INTO ProgInfo (ProdSelect, progversion) VALUES (0, ?)"),
                        {QStringLiteral(PELLORA_VERSION)});
            if (kind != Kind::Empty)
                CatalogueSource::importFolder(db, args.first());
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
