#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SurveyAnswers;

// A survey question whose moderate or severe answer needs a physician rather than a supplement.
struct WarningSign {
    int question = 0;     // 1..224
    QString sign;         // in the patient's words, for "Please see your physician about: ..."
    int lowestAnswer = 2; // the gravest signs count from a mild answer (1)

    friend bool operator==(const WarningSign&, const WarningSign&) = default;
};

// One wording of a red flag the survey never asks about, looked for in the complaint lines.
struct RedFlagWording {
    QString sign;      // as in WarningSign
    QStringList words; // folded, in order
    bool actToday = false;

    friend bool operator==(const RedFlagWording&, const RedFlagWording&) = default;
};

// What a survey refers to a physician: the signs in question order, then those the complaint
// lines name, each once.
struct Referral {
    QStringList signs;
    QStringList actToday; // the signs named that cannot wait
};

namespace ReferralSigns {

// Reads warning-signs.txt: "<question>|<sign>[|<lowest answer>]" per line, "#" starts a comment
// line, blank lines are skipped. A malformed line is an error naming its line number; nothing is
// returned then.
QList<WarningSign> parse(const QString& text, QString* error = nullptr);

// The list built into the program (share/survey/warning-signs.txt).
const QList<WarningSign>& builtIn();

// The signs answered at their lowest answer or above (2 unless the list says), in question order.
QStringList found(const SurveyAnswers& answers, const QList<WarningSign>& signs = builtIn());

// Reads complaint-red-flags.txt: "<sign>|<wording>" per line, a sign starting with "!" acts today
// (on every line of that sign); comments and errors as in parse().
QList<RedFlagWording> parseRedFlags(const QString& text, QString* error = nullptr);
const QList<RedFlagWording>& builtInRedFlags();

// The words of a text as the red flags are matched: letter case and accents dropped, apostrophes
// taken out ("can't" is "cant"), split at anything but a letter or digit.
QStringList foldedWords(const QString& text);

// The red flags named in the complaint lines: a wording matches when each of its words starts a
// word of one line, in order, with at most two other words between them.
Referral complaintFlags(const SurveyAnswers& answers, const QList<RedFlagWording>& flags = builtInRedFlags());

// The survey's signs and the complaint lines' red flags together.
Referral referralFor(const SurveyAnswers& answers);

// "Please see your physician about: a; b", or empty text when there is nothing to refer; when
// signs cannot wait, a first line that names them and says to act today.
QString blockText(const QStringList& signs, const QStringList& actToday = {});

} // namespace ReferralSigns
