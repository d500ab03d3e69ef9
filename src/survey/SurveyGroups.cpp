#include "survey/SurveyGroups.h"

int GroupIndex(const QString& code) {
    for (int i = 0; i < GroupCount; ++i)
        if (code == QLatin1String(SymptomGroups[i].code))
            return i;
    return -1;
}

std::optional<QuestionRange> GroupQuestionRange(const QString& code) {
    if (code == NoGroup)
        return QuestionRange{0, 0};
    const int i = GroupIndex(code);
    if (i < 0)
        return std::nullopt;
    return QuestionRange{SymptomGroups[i].first, SymptomGroups[i].last};
}
