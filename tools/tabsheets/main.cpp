// Writes one PDF tab sheet per catalogue product that names one:
//   pellora-tabsheets <vitamins.json> <output folder>
// The output folder belongs to this tool: sheets no product names any more are removed.
#include "TabSheet.h"
#include "core/AppError.h"
#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QTextStream>

int main(int argc, char** argv) {
    // Fonts need a GUI application; a build has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: pellora-tabsheets <vitamins.json> <output folder>\n";
        return 2;
    }

    QList<TabSheetProduct> products;
    QString error;
    if (!readCatalogue(args.at(1), &products, &error)) {
        err << "pellora-tabsheets: " << error << "\n";
        return 1;
    }

    // Names are compared without regard to case, as the program looks them up.
    QHash<QString, QString> owner;
    for (const TabSheetProduct& p : products) {
        if (p.tabSheetName.isEmpty())
            continue;
        const QString key = p.tabSheetName.toLower();
        if (owner.contains(key)) {
            err << "pellora-tabsheets: " << p.tabSheetName << " is named by both " << owner.value(key) << " and "
                << p.name << "\n";
            return 1;
        }
        owner.insert(key, p.name);
    }

    QDir out(args.at(2));
    if (!out.mkpath(QStringLiteral("."))) {
        err << "pellora-tabsheets: cannot create " << out.path() << "\n";
        return 1;
    }
    for (const QString& old : out.entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}, QDir::Files)) {
        if (!owner.contains(old.toLower()))
            out.remove(old);
    }

    int written = 0;
    for (const TabSheetProduct& p : products) {
        if (p.tabSheetName.isEmpty())
            continue;
        const QString target = out.filePath(p.tabSheetName);
        try {
            Files::SideFile partial(target);
            if (!writeTabSheet(p, partial.path(), &error)) {
                err << "pellora-tabsheets: " << error << "\n";
                return 1;
            }
            Files::replace(partial.path(), target);
            partial.keep();
        } catch (const AppError& e) {
            err << "pellora-tabsheets: " << e.description() << "\n";
            return 1;
        }
        ++written;
    }
    QTextStream(stdout) << "pellora-tabsheets: " << written << " tab sheets\n";
    return 0;
}
