#pragma once

#include <QString>

class AppError;

// What a search box's text goes through before it reaches a LIKE pattern.
namespace SearchText {

constexpr int MaxLength = 100;

// NULs dropped, at most MaxLength characters.
QString clean(const QString& typed);
// Qt's case folding, for every language: the searched name columns keep a copy folded alike.
QString folded(const QString& text);
// The text as a LIKE pattern over a folded column (ESCAPE '\'), clean and folded.
QString foldedPattern(const QString& typed);
// Whether a failure is SQLite refusing a LIKE pattern as too complex: the search found nothing.
bool tooComplex(const AppError& error);

} // namespace SearchText
