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

QStringList PipeListItems(const QString& text) {
    QStringList items;
    qsizetype bar = text.indexOf(u'|');
    while (bar >= 0) {
        const qsizetype next = text.indexOf(u'|', bar + 1);
        if (next < 0)
            break;
        items.prepend(text.mid(bar + 1, next - bar - 1));
        bar = next;
    }
    return items;
}
