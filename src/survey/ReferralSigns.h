#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SurveyAnswers;

// A survey question whose moderate or severe answer needs a physician rather than a supplement.
struct WarningSign {
    int question = 0; // 1..224
    QString sign;     // in the patient's words, for "Please see your physician about: ..."

    friend bool operator==(const WarningSign&, const WarningSign&) = default;
};

namespace ReferralSigns {

// Reads warning-signs.txt: "<question>|<sign>" per line, "#" starts a comment line, blank lines
// are skipped. A malformed line is an error naming its line number; nothing is returned then.
QList<WarningSign> parse(const QString& text, QString* error = nullptr);

// The list built into the program (share/survey/warning-signs.txt).
const QList<WarningSign>& builtIn();

// The signs answered 2 or 3, in question order.
QStringList found(const SurveyAnswers& answers, const QList<WarningSign>& signs = builtIn());

// "Please see your physician about: a; b", or empty text when there is nothing to refer.
QString blockText(const QStringList& signs);

} // namespace ReferralSigns
