#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// How the registered phrases are spoken: "Go To 150" as "go to one fifty", "go to one hundred
// fifty" or "go to one hundred and fifty". Builds the recogniser's grammar and turns the words
// it heard back into the phrase.
class VoiceGrammar {
public:
    explicit VoiceGrammar(const QStringList& phrases);

    // The ways a number from 1 to 999 is said.
    static QStringList spokenNumber(int n);
    // Every way a phrase is said, lower case, words separated by one space.
    static QStringList spokenForms(const QString& phrase);

    // A JSGF grammar whose one public rule accepts every spoken form.
    QString jsgf() const;
    // The registered phrase for the words heard; empty when none matches.
    QString phraseFor(const QString& words) const;

private:
    QStringList m_forms;
    QHash<QString, QString> m_phraseOf;
};
