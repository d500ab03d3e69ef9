#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Each word's first letter in upper case and every other letter in lower case; words are
// separated by white space, so "o'brien" gives "O'brien" and "McDonald" gives "Mcdonald".
QString ProperCase(const QString& text);

// True when text holds at least one digit: a phone box showing only its punctuation is empty.
bool HasDigits(const QString& text);

// The items of a pipe list such as "|90|360|", in the order a list filled from it shows them:
// each item goes in at the top, so the last item comes first ({"360", "90"}).
// Only text between two bars is an item; anything before the first bar or after the last
// is ignored, so "90|360" gives nothing and "|90|360" gives {"90"}.
QStringList PipeListItems(const QString& text);

// A catalogue pipe list such as "|90|360|", item by item in text order. An empty text is an
// empty list; "||" is one empty item. Nothing when the text does not start and end with "|".
std::optional<QStringList> PipeItems(const QString& text);

// Bottle sizes from a pipe list: 1 to 16 whole numbers 0-32767 (an empty text is no sizes).
// Nothing when the list breaks those rules, so the caller can name the product at fault.
std::optional<QList<int>> BottleSizes(const QString& text);
inline constexpr int MaxBottleSizes = 16;
inline constexpr int MaxBottleSize = 32767;
