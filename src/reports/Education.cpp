/*
 * Resolves the names the program uses for its documents to files in the program folder, maps
 * survey group codes to education document names and guidance paragraphs, and prints lists of
 * those documents through a DocumentEngine. Each document is opened, printed as one copy and
 * closed before the next one is opened, so the engine never holds more than one of them as its
 * active document.
 */
#include "reports/Education.h"

#include "analysis/AnalysisState.h"
#include "core/AppError.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "reports/DocumentEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

AppError notFound(const QString& name) {
    return AppError(ErrorNumber::DocumentNotFound,
                    QStringLiteral("The document \"%1\" is not in the program folder.").arg(name));
}

// The folder of the program folder that holds a document of that old name.
QString kindFolder(const QString& name) {
    // completeBaseName drops only the last suffix, so "PLReport.doc" gives "plreport" and goes to
    // templates. A name ending in .edx goes to documents whatever its base name, because that test
    // comes first.
    const QString base = QFileInfo(name).completeBaseName().toLower();
    if (name.endsWith(QLatin1String(".edx"), Qt::CaseInsensitive))
        return QStringLiteral("documents");
    if (base == u"plreport" || base == u"pldocreport" || base == u"protreport" || base == u"plwizreport")
        return QStringLiteral("templates");
    if (base == u"ssf" || base == u"blankpl")
        return QStringLiteral("forms");
    return {};
}

const QHash<QString, QString>& paragraphs() {
    // Built once, on first use, from the bundled groups.json. If the resource cannot be opened or
    // is not a JSON object, the map stays empty and every code gets empty text.
    static const QHash<QString, QString> texts = [] {
        QHash<QString, QString> byCode;
        QFile file(QStringLiteral(":/reports/groups.json"));
        if (!file.open(QIODevice::ReadOnly))
            return byCode;
        const QJsonObject groups = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            // Each group's value is an array of pieces joined with no separator; a piece that is
            // not a string adds nothing.
            QString text;
            for (const QJsonValue& piece : it.value().toArray())
                text += piece.toString();
            byCode.insert(it.key(), text);
        }
        return byCode;
    }();
    return texts;
}

void printEach(Services& s, DocumentEngine& documents, const QStringList& names, const QString& routine) {
    // Closing in the catch keeps a failed print from leaving that document active. The rethrow
    // ends the loop, so the remaining names are neither opened nor printed, and guard receives the
    // error under the routine name.
    ErrorTrap::guard(s, QString(), routine, [&] {
        for (const QString& name : names) {
            documents.open(ProgramDocumentPath(s.ProgramFolder, name));
            try {
                documents.printOut(1);
            } catch (...) {
                documents.close();
                throw;
            }
            documents.close();
        }
    });
}

} // namespace

QString ProgramDocumentPath(const QString& programFolder, const QString& name) {
    const QString plain = name.trimmed();
    // Any path part, including a ".." anywhere in the name (even "a..b.edx"), is refused before
    // the program folder is searched.
    if (plain.isEmpty() || plain.contains(QLatin1Char('/')) || plain.contains(QLatin1Char('\\')) ||
        plain.contains(QLatin1String("..")))
        throw notFound(name);
    const QString base = QFileInfo(plain).completeBaseName();
    const QString kind = kindFolder(plain);
    if (!kind.isEmpty()) {
        const QString folder = Files::findNoCase(programFolder, kind);
        if (!folder.isEmpty()) {
            // For "PEG7b.edx" this looks, in any letter case, for documents/PEG7b.fodt and then
            // documents/PEG7b.odt, so .fodt wins when both exist.
            for (const QString& suffix : {QStringLiteral(".fodt"), QStringLiteral(".odt")}) {
                const QString found = Files::findNoCase(folder, base + suffix);
                if (!found.isEmpty() && QFileInfo(found).isFile())
                    return found;
            }
        }
    }
    // If there is no kind folder or no converted copy in it, the only fallback is a file with
    // exactly this name, in any case, directly in the program folder.
    const QString found = Files::findNoCase(programFolder, plain);
    if (!found.isEmpty() && QFileInfo(found).isFile())
        return found;
    throw notFound(plain);
}

QString GroupTextGen(const QString& code) {
    return paragraphs().value(code);
}

QString EducationDocument(const QString& code, Audience audience) {
    static const QStringList codes = {QStringLiteral("G1"),  QStringLiteral("G2"),  QStringLiteral("G3"),
                                      QStringLiteral("G4"),  QStringLiteral("G5"),  QStringLiteral("G6"),
                                      QStringLiteral("G7a"), QStringLiteral("G7b"), QStringLiteral("G7c"),
                                      QStringLiteral("G7d"), QStringLiteral("G7e"), QStringLiteral("G7f"),
                                      QStringLiteral("G8"),  QStringLiteral("GF"),  QStringLiteral("GM")};
    // Only the fifteen listed codes, with their exact case, have documents; "g1" or "None" give
    // empty text.
    if (!codes.contains(code))
        return {};
    // The female and male documents carry their letter small: PEGf, DRGm.
    const QString suffix = code == u"GF" ? QStringLiteral("f") : code == u"GM" ? QStringLiteral("m") : code.mid(1);
    return (audience == Audience::Patient ? QStringLiteral("PEG") : QStringLiteral("DRG")) + suffix +
           QStringLiteral(".edx");
}

QStringList EducationDocuments(const AnalysisState& a, Audience audience) {
    QStringList names;
    const QString primary = EducationDocument(a.PrimaryGroup, audience);
    if (!primary.isEmpty())
        names << primary;
    // A secondary group with a total of 0 adds nothing, even if its code has a document.
    if (a.SecondaryGroupTotal != 0) {
        const QString secondary = EducationDocument(a.SecondaryGroup, audience);
        if (!secondary.isEmpty())
            names << secondary;
    }
    return names;
}

void DoPatientEd(Services& s, DocumentEngine& documents, const AnalysisState& a) {
    printEach(s, documents, EducationDocuments(a, Audience::Patient), QStringLiteral("Public Sub DoPatientEd"));
}

void DoDrEd(Services& s, DocumentEngine& documents, const AnalysisState& a) {
    printEach(s, documents, EducationDocuments(a, Audience::Clinician), QStringLiteral("Public Sub DoDrEd"));
}

void DoPrintEd(Services& s, DocumentEngine& documents, const QString& name) {
    printEach(s, documents, {name}, QStringLiteral("Public Sub DoPrintEd"));
}
