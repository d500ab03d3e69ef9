#pragma once

// Error numbers of writes the data folder refuses.
namespace ErrorNumber {
constexpr long DataFolderReadOnly = 70; // the data folder or the database file cannot be written
constexpr long DatabaseReplaced = 3197; // a restore elsewhere put a new file under this connection
} // namespace ErrorNumber
