#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Database;
class DocumentEngine;
struct Services;

// The clinic's own education articles: a Documents row (name, description) and a document
// <name>.odt in the Documents folder of the data folder, so every workstation sharing the
// data sees them. Names are stored in lower case and are unique without regard to case.
namespace CustomArticles {

struct Article {
    QString name;
    QString description;
};

inline constexpr int MaxNameLength = 50;

// Why a name cannot be an article's file name, or nothing when it can. The name must be
// 1 to 50 characters with no folder separator, no "..", no leading dot and no control character.
std::optional<QString> nameProblem(const QString& name);

// The Documents folder of the data folder (an existing one in any letter case is used).
QString folder(const QString& dataFolder);
// The document of an article; a name that is not a plain file name is DocumentNotFound.
QString filePath(const QString& dataFolder, const QString& name);

// Every article in the order the table holds them.
QList<Article> all(Database& db);
// The articles whose name contains text (as typed, wildcards included literally), by name;
// an empty text lists them all.
QList<Article> search(Database& db, const QString& text);
bool exists(Database& db, const QString& name);

// Adds the row; the name goes in lower case.
void addRow(Database& db, const QString& name, const QString& description);
// Deletes the article's row and its document; both stay when either cannot go.
void remove(Database& db, const QString& dataFolder, const QString& name);

} // namespace CustomArticles

// Creates the article's document from a blank one and opens it in the desktop's word
// processor. A missing Documents folder is made once by the error trap, which then creates
// the document again. record runs once the document exists (the row is added there); when it
// throws, the document is taken away again and the failure goes to the error trap. True when
// the document and the row both exist.
bool CreateNewEd(Services& s, DocumentEngine& documents, const QString& name, const std::function<void()>& record = {});
// Opens an article's document in the desktop's word processor.
void EditCustomDoc(Services& s, DocumentEngine& documents, const QString& name);
// Prints an article's document to the word processor's printer.
void DoPrintCustEd(Services& s, DocumentEngine& documents, const QString& name);
