/*
 * Looks up symptom groups in the SymptomGroups table by code and reads the question captions from
 * the program's survey folder. Any captions the file lacks are filled in with their question
 * numbers.
 */
#include "survey/SurveyGroups.h"

#include "core/Files.h"
#include "survey/SurveyAnswers.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

// A linear search that matches case exactly: "G7a" gives 6, "g7a" gives -1.
int GroupIndex(const QString& code) {
    for (int i = 0; i < GroupCount; ++i)
        if (code == QLatin1String(SymptomGroups[i].code))
            return i;
    return -1;
}

std::optional<QuestionRange> GroupQuestionRange(const QString& code) {
    // "None" is not in the table, so it is handled before the search.
    if (code == NoGroup)
        return QuestionRange{0, 0};
    const int i = GroupIndex(code);
    if (i < 0)
        return std::nullopt;
    return QuestionRange{SymptomGroups[i].first, SymptomGroups[i].last};
}

QStringList QuestionCaptions(const QString& programFolder) {
    QStringList captions;
    QFile file(
        Files::findNoCase(QDir(programFolder).filePath(QStringLiteral("survey")), QStringLiteral("questions.txt")));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        // Lines past the 224th are not read.
        while (!in.atEnd() && captions.size() < SurveyAnswers::QuestionCount)
            captions << in.readLine().trimmed();
    }
    // For example, a file of 200 lines leaves questions 201 to 224 captioned "201" to "224".
    for (int i = int(captions.size()); i < SurveyAnswers::QuestionCount; ++i)
        captions << QString::number(i + 1);
    return captions;
}
