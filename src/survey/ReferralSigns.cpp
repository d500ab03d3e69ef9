#include "survey/ReferralSigns.h"

#include "survey/SurveyAnswers.h"

#include <QFile>
#include <algorithm>

namespace ReferralSigns {

QList<WarningSign> parse(const QString& text, QString* error) {
    QList<WarningSign> signs;
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype bar = line.indexOf(u'|');
        bool ok = false;
        const int question = bar > 0 ? line.left(bar).trimmed().toInt(&ok) : 0;
        const QString sign = bar > 0 ? line.mid(bar + 1).trimmed() : QString();
        if (!ok || question < 1 || question > SurveyAnswers::QuestionCount || sign.isEmpty()) {
            if (error)
                *error = QStringLiteral("line %1: expected <question 1-224>|<sign>: %2").arg(n + 1).arg(line);
            return {};
        }
        signs.append({question, sign});
    }
    std::stable_sort(signs.begin(), signs.end(),
                     [](const WarningSign& a, const WarningSign& b) { return a.question < b.question; });
    if (error)
        error->clear();
    return signs;
}

const QList<WarningSign>& builtIn() {
    static const QList<WarningSign> signs = [] {
        QFile f(QStringLiteral(":/survey/warning-signs.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return QList<WarningSign>();
        return parse(QString::fromUtf8(f.readAll()));
    }();
    return signs;
}

QStringList found(const SurveyAnswers& answers, const QList<WarningSign>& signs) {
    QStringList out;
    for (const WarningSign& w : signs) {
        if (answers.value(w.question - 1) >= 2 && !out.contains(w.sign))
            out << w.sign;
    }
    return out;
}

QString blockText(const QStringList& signs) {
    if (signs.isEmpty())
        return {};
    return QStringLiteral("Please see your physician about: ") + signs.join(QStringLiteral("; "));
}

} // namespace ReferralSigns
