#pragma once

#include <QString>

class Database;

// Reads the delivered catalogue from its text sources (share/catalogue/*.json)
// into Vitamins and Protocols. Throws AppError naming the file, record and field
// of the first fault.
namespace CatalogueSource {
void importFolder(Database& db, const QString& folder);
void importVitamins(Database& db, const QString& jsonFile);
void importProtocols(Database& db, const QString& jsonFile);
// True when text is a well-formed pipe list ("|1|22|"); with maxValue > 0 every
// number must also lie in 1..maxValue.
bool isPipeList(const QString& text, int maxValue = 0);
} // namespace CatalogueSource
