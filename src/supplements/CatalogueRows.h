#pragma once

#include "analysis/Catalogue.h"

#include <QList>
#include <QString>
#include <optional>

class Database;

// One Vitamins row, every column; nothing when the row is gone.
std::optional<CatalogueProduct> ReadCatalogueRow(Database& db, int vitId);

// The lists the supplement picker shows. Each row is read whole, so whatever is picked
// needs no second read to be shown or handed on. Lists without a natural order run by
// VitID, so the same list always comes out the same.
enum class CatalogueList {
    All,               // by name
    Vegetarian,        // Vegetarian = 1
    VegetarianCorvane, // Vegetarian = 1, SupType 0
    VegetarianPhytora, // Vegetarian = 1, SupType 1
    CorvaneByName,     // SupType 0, by name
    PhytoraByName,     // SupType 1, by name
    Corvane,           // SupType 0
    Phytora,           // SupType 1
};
QList<CatalogueProduct> ReadCatalogueList(Database& db, CatalogueList list);

// Which products a name search looks among.
enum class CatalogueSearchScope { Any, Vegetarian, Corvane, Phytora };
// The products of the scope whose name holds text, matched literally (quotes, % and _
// included) and without regard to case, in VitID order.
QList<CatalogueProduct> SearchCatalogue(Database& db, CatalogueSearchScope scope, const QString& text);

// The catalogue maintenance writes. Every column the screen owns is written from product;
// HasChanged becomes 1, so a catalogue update leaves the row alone. The tally's work
// columns are not touched.
// Adds a row and returns its VitID.
int AddCatalogueRow(Database& db, const CatalogueProduct& product);
// Rewrites the row product.VitID; the no-current-record error when that row is gone.
void UpdateCatalogueRow(Database& db, const CatalogueProduct& product);
// Removes the row; the no-current-record error when it is gone already.
void DeleteCatalogueRow(Database& db, int vitId);
