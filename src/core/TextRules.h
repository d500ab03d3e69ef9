#pragma once

#include <QString>

// Each word's first letter in upper case and every other letter in lower case; words are
// separated by white space, so "o'brien" gives "O'brien" and "McDonald" gives "Mcdonald".
QString ProperCase(const QString& text);

// True when text holds at least one digit: a phone box showing only its punctuation is empty.
bool HasDigits(const QString& text);
