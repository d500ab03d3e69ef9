#include "survey/SurveyAnswers.h"

#include <algorithm>

QString SurveyAnswers::answer(int index) const {
    const char16_t c = m_answers[index];
    return c == 0 ? QString() : QString(QChar(c));
}

void SurveyAnswers::setAnswer(int index, const QString& value) {
    const QChar c = value.isEmpty() ? QChar() : value.front();
    m_answers[index] = (c.isNull() || c == BlankMark) ? 0 : c.unicode();
}

bool SurveyAnswers::isEmpty() const {
    return std::all_of(m_answers.begin(), m_answers.end(), [](char16_t c) { return c == 0; }) &&
           std::all_of(m_complaints.begin(), m_complaints.end(), [](const QString& t) { return t.isEmpty(); });
}

QString SurveyAnswers::toAnswerString() const {
    QString text(QuestionCount, BlankMark);
    for (int i = 0; i < QuestionCount; ++i)
        if (m_answers[i] != 0)
            text[i] = QChar(m_answers[i]);
    return text;
}

SurveyAnswers SurveyAnswers::fromAnswerString(const QString& text) {
    SurveyAnswers survey;
    const int n = std::min<int>(text.size(), QuestionCount);
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        survey.m_answers[i] = c == BlankMark ? 0 : c.unicode();
    }
    return survey;
}
