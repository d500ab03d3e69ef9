#pragma once

#include "survey/SurveyAnswers.h"
#include "survey/SurveyGroups.h"

#include <QStringList>
#include <algorithm>

namespace SurveyFixture {

// "G6:6 G5:75": fills each group from its first question with 3s and one remainder, so
// that the group's total is the number given; "G2:0*5" answers five questions "0".
inline SurveyAnswers surveyWith(const QString& text) {
    SurveyAnswers survey;
    for (const QString& item : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u':');
        const auto range = GroupQuestionRange(parts[0]);
        int index = range->first;
        if (parts[1].startsWith(QLatin1String("0*"))) {
            for (int n = parts[1].mid(2).toInt(); n > 0; --n)
                survey.setAnswer(index++, QStringLiteral("0"));
            continue;
        }
        for (int left = parts[1].toInt(); left > 0; left -= 3) {
            Q_ASSERT(index <= range->last);
            survey.setAnswer(index++, QString::number(std::min(left, 3)));
        }
    }
    return survey;
}

// The same as the stored answer text (Surv_Ans).
inline QString answersWith(const QString& text) {
    return AnswerString(surveyWith(text));
}

} // namespace SurveyFixture
