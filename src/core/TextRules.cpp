/*
 * Text checks for names, phone boxes and pipe-separated lists; BottleSizes builds on PipeItems,
 * validating each bar-delimited item as a bounded whole number.
 */
#include "core/TextRules.h"

#include <QRegularExpression>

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

std::optional<QStringList> PipeItems(const QString& text) {
    if (text.isEmpty())
        return QStringList();
    // The size check refuses a lone "|", which both starts and ends with a bar but encloses no
    // item.
    if (text.size() < 2 || !text.startsWith(QLatin1Char('|')) || !text.endsWith(QLatin1Char('|')))
        return std::nullopt;
    // For "||" this splits an empty string, giving one empty item, which BottleSizes then refuses
    // because its pattern needs a digit.
    return text.mid(1, text.size() - 2).split(QLatin1Char('|'));
}

std::optional<QList<int>> BottleSizes(const QString& text) {
    const std::optional<QStringList> items = PipeItems(text);
    if (!items || items->size() > MaxBottleSizes)
        return std::nullopt;
    // Five digits at most keeps toInt within range; "99999" passes the pattern but is refused by
    // the MaxBottleSize check below.
    static const QRegularExpression whole(QStringLiteral(R"(^\s*\d{1,5}\s*$)"));
    QList<int> sizes;
    for (const QString& item : *items) {
        if (!whole.match(item).hasMatch())
            return std::nullopt;
        const int size = item.trimmed().toInt();
        if (size > MaxBottleSize)
            return std::nullopt;
        sizes.append(size);
    }
    return sizes;
}
