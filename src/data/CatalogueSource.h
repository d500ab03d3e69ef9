#pragma once

#include <QString>
#include <QStringList>

class Database;

// Reads the delivered catalogue from its text sources (share/catalogue) into Vitamins,
// Protocols, VitNutrient and NutrientLimit. Throws AppError naming the file, record and field
// of the first fault.
namespace CatalogueSource {
void importFolder(Database& db, const QString& folder);
void importVitamins(Database& db, const QString& jsonFile);
void importProtocols(Database& db, const QString& jsonFile);
// The amounts per unit of nutrients.json ({"Nutrients": {"<Vit>": {"<code>": amount}}}) into
// VitNutrient; the products must be imported first. An unknown product or code is an error.
void importNutrients(Database& db, const QString& jsonFile);
// The adult upper limits of nutrient-limits.txt ("<code>|<caption>|<unit>|<limit>" per line,
// "#" comments) into NutrientLimit.
void importNutrientLimits(Database& db, const QString& textFile);
// The nutrient codes a product may list, each with an upper limit.
const QStringList& nutrientCodes();
// True when text is a well-formed pipe list ("|1|22|"); with maxValue > 0 every
// number must also lie in 1..maxValue.
bool isPipeList(const QString& text, int maxValue = 0);
} // namespace CatalogueSource
