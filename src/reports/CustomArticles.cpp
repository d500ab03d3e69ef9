/*
 * Keeps each education article as a Documents table row and an .odt file of the same name. Names
 * are checked so the file stays inside the data folder's Documents folder. Every path comes from
 * filePath, which rejects any name that nameProblem objects to before a file or row is touched.
 * remove deletes the row and the file in one transaction. CreateNewEd makes the file through the
 * document engine, lets the error trap retry once, then runs the caller's record step and opens
 * the document for editing.
 */
#include "reports/CustomArticles.h"

#include "core/AppError.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "data/Database.h"
#include "data/SearchText.h"
#include "reports/DocumentEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace CustomArticles {

namespace {

const QString kFolderName = QStringLiteral("Documents");

QList<Article> rows(QSqlQuery q) {
    // Column 0 is the name and column 1 the description, matching the SELECTs below.
    QList<Article> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

} // namespace

std::optional<QString> nameProblem(const QString& name) {
    // The checks run in order: empty, then too long, then path-like or control characters. QString
    // size counts UTF-16 code units, so a 51-unit name gets the length message.
    if (name.isEmpty())
        return QStringLiteral("Please enter a name for the article.");
    if (name.size() > MaxNameLength)
        return QStringLiteral("An article name can be at most %1 characters long.").arg(MaxNameLength);
    const bool control =
        std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    // The name is the document's file name: it must stay inside the Documents folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")) ||
        name.startsWith(QLatin1Char('.')) || control)
        return QStringLiteral("An article name cannot contain / or \\ or .., begin with a dot, or hold control "
                              "characters. Please choose another name.");
    return std::nullopt;
}

QString folder(const QString& dataFolder) {
    const QString found = Files::findNoCase(dataFolder, kFolderName);
    // Falls back to a path under the data folder that may not exist yet.
    return found.isEmpty() ? QDir(dataFolder).filePath(kFolderName) : found;
}

QString filePath(const QString& dataFolder, const QString& name) {
    if (nameProblem(name))
        throw AppError(ErrorNumber::DocumentNotFound,
                       QStringLiteral("\"%1\" is not the name of an article's document.").arg(name));
    return QDir(folder(dataFolder)).filePath(name + QStringLiteral(".odt"));
}

QList<Article> all(Database& db) {
    return rows(db.exec(QStringLiteral("SELECT artname, artdesc FROM Documents ORDER BY rowid")));
}

QList<Article> search(Database& db, const QString& typed) {
    // Through the same bounds as every search box: a pasted page of text is cut, not a pattern
    // the engine refuses.
    const QString text = SearchText::clean(typed);
    if (text.isEmpty())
        return rows(db.exec(QStringLiteral("SELECT artname, artdesc FROM Documents ORDER BY artname")));
    // likeEscape together with ESCAPE '\' keeps any % and _ the user types literal, and the text
    // is wrapped as a contains match: Iron becomes %iron%.
    try {
        // Names are stored in lower case.
        return rows(db.exec(QStringLiteral("SELECT artname, artdesc FROM Documents WHERE artname LIKE ? ESCAPE '\\' "
                                           "ORDER BY artname"),
                            {QLatin1Char('%') + Database::likeEscape(text.toLower()) + QLatin1Char('%')}));
    } catch (const AppError& e) {
        // A pattern the engine rejects as too complex yields no matches; any other error is
        // rethrown.
        if (SearchText::tooComplex(e))
            return {};
        throw;
    }
}

bool exists(Database& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM Documents WHERE artname = ?"), {name}).toInt() > 0;
}

void addRow(Database& db, const QString& name, const QString& description) {
    db.exec(QStringLiteral("INSERT INTO Documents (artname, artdesc) VALUES (?, ?)"), {name.toLower(), description});
}

void remove(Database& db, const QString& dataFolder, const QString& name) {
    // Resolved first, so an invalid name throws before the row or the file is touched.
    const QString path = filePath(dataFolder, name);
    db.transaction([&] {
        db.exec(QStringLiteral("DELETE FROM Documents WHERE artname = ?"), {name});
        // A missing file is not an error. A file that exists but cannot be removed throws inside
        // the transaction, so the row deletion does not stand either.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw AppError(ErrorNumber::DocumentFailed,
                           QStringLiteral("The document %1 cannot be deleted.").arg(QFileInfo(path).fileName()));
    });
}

} // namespace CustomArticles

namespace {

const QString kCreateRoutine = QStringLiteral("Public Sub CreateNewEd");

// The blank document saved as the article's file; false when the trap was told of a failure.
// A first failure goes to the trap with the name remembered: for a missing folder it makes the
// folder and comes back here once, as a retry, whose failure is only told.
bool createDocument(Services& s, DocumentEngine& documents, const QString& name, bool retry) {
    try {
        const QString path = CustomArticles::filePath(s.DataFolder, name);
        documents.add();
        // Closes the engine's blank document before rethrowing, so a failed save does not leave it
        // open.
        try {
            documents.saveAs(path);
        } catch (...) {
            documents.close();
            throw;
        }
        documents.close();
        return true;
    } catch (const AppError& e) {
        if (retry) {
            ErrorTrap::ReportError(s, AppError(ErrorNumber::DocumentFailed, e.description()), QString(), kCreateRoutine,
                                   QStringLiteral("CreateDoc"));
            return false;
        }
        s.PendingDocumentName = name;
        // The hook holds references to this call's arguments, so it and the pending name are set
        // only for the duration of ReportError and cleared right after.
        s.createNewEd = [&s, &documents](const QString& again) { createDocument(s, documents, again, true); };
        ErrorTrap::ReportError(s, e, QString(), kCreateRoutine, QStringLiteral("CreateDoc"));
        s.PendingDocumentName.clear();
        s.createNewEd = nullptr;
        return false;
    }
}

} // namespace

bool CreateNewEd(Services& s, DocumentEngine& documents, const QString& name, const std::function<void()>& record) {
    // Computed up front, so an invalid name throws before any document is created.
    const QString path = CustomArticles::filePath(s.DataFolder, name);
    // The trap may have made the folder and the document on a second try.
    if (!createDocument(s, documents, name, false) && !QFileInfo(path).isFile())
        return false;
    bool recorded = false;
    ErrorTrap::guard(s, QString(), kCreateRoutine, [&] {
        try {
            if (record)
                record();
        } catch (...) {
            // A failing record removes the new document, so no file is left without its row; the
            // guard then reports the rethrown error.
            QFile::remove(path);
            throw;
        }
        recorded = true;
    });
    if (!recorded)
        return false;
    // A failure to open the editor is reported, but the result is still true, since the document
    // and the row both exist by now.
    ErrorTrap::guard(s, QString(), kCreateRoutine, [&] { documents.edit(path); });
    return true;
}

void EditCustomDoc(Services& s, DocumentEngine& documents, const QString& name) {
    ErrorTrap::guard(s, QString(), QStringLiteral("Public Sub EditCustomDoc"),
                     [&] { documents.edit(CustomArticles::filePath(s.DataFolder, name)); });
}

void DoPrintCustEd(Services& s, DocumentEngine& documents, const QString& name) {
    ErrorTrap::guard(s, QString(), QStringLiteral("Public Sub DoPrintCustEd"), [&] {
        documents.open(CustomArticles::filePath(s.DataFolder, name));
        try {
            documents.printOut();
        } catch (...) {
            // The opened document is closed on a print failure too, before the guard reports it.
            documents.close();
            throw;
        }
        documents.close();
    });
}
