/*
 * Reads the two plain-text lists behind a referral and applies them to a survey: warning signs
 * keyed by question, and red-flag wordings looked for in the free-text complaints. Each built-in
 * list is parsed once from a resource and kept in a function-local static. A missing resource
 * gives empty text, which parses to an empty list. Wordings and complaint lines pass through the
 * same folding before they are matched. referralFor() merges both sources into one ordered list of
 * signs with no duplicates.
 */
#include "survey/ReferralSigns.h"

#include "survey/SurveyAnswers.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <utility>

namespace {

// A list the program carries inside it; empty when it is missing, which its parser makes no list of.
QString resourceText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

namespace ReferralSigns {

QList<WarningSign> parse(const QString& text, QString* error) {
    QList<WarningSign> signs;
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'|');
        bool ok = false;
        // A line with fewer than two fields leaves ok false and is rejected. A third field is
        // optional, and without it the lowest answer is 2. Example: "12|fainting" gives question
        // 12 with lowest 2, and "12|fainting|1" gives lowest 1. "12" and "12|a|1|x" both fail.
        const int question = fields.size() >= 2 ? fields[0].trimmed().toInt(&ok) : 0;
        const QString sign = fields.size() >= 2 ? fields[1].trimmed() : QString();
        bool lowestOk = true;
        const int lowest = fields.size() == 3 ? fields[2].trimmed().toInt(&lowestOk) : 2;
        if (!ok || question < 1 || question > SurveyAnswers::QuestionCount || sign.isEmpty() || fields.size() > 3 ||
            !lowestOk || lowest < 1 || lowest > 3) {
            if (error)
                *error = QStringLiteral("line %1: expected <question 1-224>|<sign>[|<lowest answer 1-3>]: %2")
                             .arg(n + 1)
                             .arg(line);
            // One bad line discards the whole list, so a caller gets every sign or none.
            return {};
        }
        signs.append({question, sign, lowest});
    }
    // Orders signs by question while keeping file order among signs of the same question, which
    // gives found() its question order.
    std::stable_sort(signs.begin(), signs.end(),
                     [](const WarningSign& a, const WarningSign& b) { return a.question < b.question; });
    if (error)
        error->clear();
    return signs;
}

const QList<WarningSign>& builtIn() {
    // No error is collected here, so a malformed built-in list becomes an empty one.
    static const QList<WarningSign> signs = parse(resourceText(QStringLiteral(":/survey/warning-signs.txt")));
    return signs;
}

QStringList found(const SurveyAnswers& answers, const QList<WarningSign>& signs) {
    QStringList out;
    for (const WarningSign& w : signs) {
        // Questions are 1-based in the list and 0-based in answers. With the default lowest of 2,
        // an answer of 1 does not count, but 2 or more does. A sign already named by an earlier
        // question is not added again.
        if (answers.value(w.question - 1) >= w.lowestAnswer && !out.contains(w.sign))
            out << w.sign;
    }
    return out;
}

QList<RedFlagWording> parseRedFlags(const QString& text, QString* error) {
    QList<RedFlagWording> flags;
    QSet<QString> today;
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'|');
        QString sign = fields.value(0).trimmed();
        // A leading "!" is stripped and marks the sign urgent. Urgency is gathered per sign in
        // today and applied after all lines are read, so one marked line makes every line of that
        // sign actToday, whichever line comes first.
        const bool urgent = sign.startsWith(u'!');
        if (urgent)
            sign = sign.mid(1).trimmed();
        const QStringList words = foldedWords(fields.value(1));
        // A missing second field gives empty text, which folds to no words. The line is then
        // rejected, as it is when the sign is empty after stripping "!" or when a third field
        // exists.
        if (fields.size() != 2 || sign.isEmpty() || words.isEmpty()) {
            if (error)
                *error = QStringLiteral("line %1: expected <sign>|<wording>: %2").arg(n + 1).arg(line);
            return {};
        }
        if (urgent)
            today.insert(sign);
        flags.append({sign, words, false});
    }
    for (RedFlagWording& f : flags)
        f.actToday = today.contains(f.sign);
    if (error)
        error->clear();
    return flags;
}

const QList<RedFlagWording>& builtInRedFlags() {
    static const QList<RedFlagWording> flags =
        parseRedFlags(resourceText(QStringLiteral(":/survey/complaint-red-flags.txt")));
    return flags;
}

QStringList foldedWords(const QString& text) {
    // Decomposed, the accents are marks of their own and drop out with the other non-letters.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD).toCaseFolded();
    QStringList words;
    QString word;
    for (const QChar c : decomposed) {
        if (c.isLetterOrNumber())
            word += c;
        else if (c == u'\'' || c == QChar(0x2019) || c.category() == QChar::Mark_NonSpacing)
            continue;
        else if (!word.isEmpty())
            words << std::exchange(word, QString());
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

namespace {

// Whether the wording's words start words of the line in order, at most two words apart.
bool matches(const QStringList& wording, const QStringList& line) {
    constexpr int kMostBetween = 2;
    for (qsizetype start = 0; start < line.size(); ++start) {
        // Each match is a prefix test, so the wording word "bleed" matches "bleeding".
        if (!line[start].startsWith(wording[0]))
            continue;
        qsizetype at = start;
        bool all = true;
        for (qsizetype w = 1; w < wording.size() && all; ++w) {
            all = false;
            // The next wording word must start one of the next three line words. The first fitting
            // word is taken, with no backtracking. Example: [chest, pain] matches [chest, very,
            // sharp, pain], because pain sits at index 3 = 0+1+2. It does not match [chest, is,
            // very, sharp, pain] from that start.
            for (qsizetype next = at + 1; next < line.size() && next <= at + 1 + kMostBetween; ++next) {
                if (line[next].startsWith(wording[w])) {
                    at = next;
                    all = true;
                    break;
                }
            }
        }
        if (all)
            return true;
    }
    return false;
}

} // namespace

Referral complaintFlags(const SurveyAnswers& answers, const QList<RedFlagWording>& flags) {
    Referral out;
    // Each complaint line is searched on its own, so all of a wording's words must lie in one
    // line.
    for (int c = 0; c < SurveyAnswers::ComplaintCount; ++c) {
        const QStringList line = foldedWords(answers.complaint(c));
        if (line.isEmpty())
            continue;
        for (const RedFlagWording& f : flags) {
            if (!matches(f.words, line))
                continue;
            // Each sign is kept once, in order of first match across the lines, and the same holds
            // for urgent signs.
            if (!out.signs.contains(f.sign))
                out.signs << f.sign;
            if (f.actToday && !out.actToday.contains(f.sign))
                out.actToday << f.sign;
        }
    }
    return out;
}

Referral referralFor(const SurveyAnswers& answers) {
    Referral r = complaintFlags(answers);
    // Question signs come first, then complaint signs not already named. actToday stays as
    // complaintFlags() found it.
    QStringList signs = found(answers);
    for (const QString& sign : r.signs)
        if (!signs.contains(sign))
            signs << sign;
    r.signs = signs;
    return r;
}

QString blockText(const QStringList& signs, const QStringList& actToday) {
    if (signs.isEmpty())
        return {};
    QString text;
    // The urgent line comes first and ends in a newline. With no signs, nothing is returned even
    // when actToday is not empty.
    if (!actToday.isEmpty())
        text = QStringLiteral("Act today: the patient's own words mention %1. Speak with the patient now and arrange "
                              "help from a physician or crisis service today; call emergency services if the "
                              "patient is in danger.\n")
                   .arg(actToday.join(QStringLiteral("; ")));
    return text + QStringLiteral("Please see your physician about: ") + signs.join(QStringLiteral("; "));
}

} // namespace ReferralSigns
