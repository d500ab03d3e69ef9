/*
 * Expands each registered phrase into every lower-case way it can be said, with digits spelled out
 * in English words. It keeps two things: the forms in order, which jsgf joins into one rule of
 * alternatives for the recogniser, and a map from each form back to its phrase, which phraseFor
 * reads after normalising the words heard.
 */
#include "survey/VoiceGrammar.h"

namespace {

// Indexed by a number below 20. Entry 0 is never read: spokenNumber refuses 0 and never passes a
// zero part to below100 or to the hundreds lookup.
const char* const kUnits[] = {"",         "one",     "two",     "three",     "four",     "five",    "six",
                              "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                              "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Indexed by n / 10 from 2 up. Numbers below 20 come from kUnits, so the first two entries stay
// unused.
const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// Words for 1 to 99: 47 gives "forty seven", 40 gives "forty", 13 gives "thirteen".
QString below100(int n) {
    if (n < 20)
        return QString::fromLatin1(kUnits[n]);
    QString words = QString::fromLatin1(kTens[n / 10]);
    if (n % 10)
        words += QLatin1Char(' ') + QString::fromLatin1(kUnits[n % 10]);
    return words;
}

} // namespace

// 150 gives "one hundred fifty", "one hundred and fifty" and "one fifty". 205 ends with "two oh
// five", and 300 gives only "three hundred". Out of range gives an empty list.
QStringList VoiceGrammar::spokenNumber(int n) {
    if (n < 1 || n > 999)
        return {};
    if (n < 100)
        return {below100(n)};
    const QString hundreds = QString::fromLatin1(kUnits[n / 100]);
    const int rest = n % 100;
    if (rest == 0)
        return {hundreds + QStringLiteral(" hundred")};
    QStringList forms{hundreds + QStringLiteral(" hundred ") + below100(rest),
                      hundreds + QStringLiteral(" hundred and ") + below100(rest)};
    // How numbers are read out in a hurry: "one fifty", "two oh five".
    forms << hundreds + (rest < 10 ? QStringLiteral(" oh ") : QStringLiteral(" ")) + below100(rest);
    return forms;
}

QStringList VoiceGrammar::spokenForms(const QString& phrase) {
    // Starts from one empty form, so the first token's words stand alone. Each token multiplies
    // the count: "Go To 150" gives 1 × 1 × 3 = 3 forms.
    QStringList forms{QString()};
    for (const QString& token : phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool number = false;
        // A word such as "Skip" fails toInt and is kept in lower case. A number outside 1 to 999
        // has no spoken form, so every form of the phrase drops out.
        const int n = token.toInt(&number);
        const QStringList said = number ? spokenNumber(n) : QStringList{token.toLower()};
        QStringList longer;
        for (const QString& start : forms)
            for (const QString& word : said)
                longer << (start.isEmpty() ? word : start + QLatin1Char(' ') + word);
        forms = longer;
    }
    return forms;
}

VoiceGrammar::VoiceGrammar(const QStringList& phrases) {
    for (const QString& phrase : phrases) {
        for (const QString& form : spokenForms(phrase)) {
            if (m_phraseOf.contains(form))
                continue; // the first phrase registered keeps a form two phrases share
            m_phraseOf.insert(form, phrase);
            m_forms << form;
        }
    }
}

QString VoiceGrammar::jsgf() const {
    QString text = QStringLiteral("#JSGF V1.0;\ngrammar commands;\npublic <command> = ");
    // With no forms, <VOID> keeps the rule valid.
    text += m_forms.isEmpty() ? QStringLiteral("<VOID>") : m_forms.join(QStringLiteral(" | "));
    text += QStringLiteral(";\n");
    return text;
}

QString VoiceGrammar::phraseFor(const QString& words) const {
    // simplified trims and collapses inner whitespace, matching the single-space forms the
    // constructor stored.
    return m_phraseOf.value(words.simplified().toLower());
}
