#pragma once

#include <QString>
#include <QStringList>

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
