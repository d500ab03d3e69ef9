#include "core/TextRules.h"

QString ProperCase(const QString& text) {
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}

bool HasDigits(const QString& text) {
    for (QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}
