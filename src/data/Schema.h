#pragma once

class Database;

// The database layout. Version numbers go in PRAGMA user_version; each upgrade
// step is idempotent and runs inside one transaction.
namespace Schema {
constexpr int CurrentVersion = 1;

// Creates every permanent and work table in an empty database.
void create(Database& db);
// Brings an older database up to CurrentVersion; does nothing when it is current.
void upgrade(Database& db);
} // namespace Schema
