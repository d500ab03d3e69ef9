/*
 * Turns typed search text into a case-folded, LIKE-escaped pattern, dropping NUL characters and
 * capping it at MaxLength first.
 */
#include "data/SearchText.h"

#include "core/AppError.h"
#include "data/Database.h"

namespace SearchText {

QString clean(const QString& typed) {
    QString out = typed;
    out.remove(QChar(0));
    out.truncate(MaxLength);
    return out;
}

QString folded(const QString& text) {
    return text.toCaseFolded();
}

QString foldedPattern(const QString& typed) {
    // Escaping comes last, so the pattern itself may run longer than MaxLength.
    return Database::likeEscape(folded(clean(typed)));
}

bool tooComplex(const AppError& error) {
    return error.description().contains(QLatin1String("pattern too complex"), Qt::CaseInsensitive);
}

} // namespace SearchText
