/*
 * Stores each answer as one UTF-16 unit, 0 for blank, and converts to and from the 224-character
 * stored form, where "-" marks blank. Only "0" to "3" can be set or read back.
 */
#include "survey/SurveyAnswers.h"

#include <algorithm>

QString SurveyAnswers::answer(int index) const {
    const char16_t c = m_answers[index];
    return c == 0 ? QString() : QString(QChar(c));
}

bool SurveyAnswers::isValidAnswer(const QString& value) {
    // "-" is not valid here; setAnswer checks for it first.
    return value.isEmpty() || (value.size() == 1 && value.front() >= u'0' && value.front() <= u'3');
}

bool SurveyAnswers::setAnswer(int index, const QString& value) {
    if (index < 0 || index >= QuestionCount)
        return false;
    // Checked before isValidAnswer, which would refuse "-".
    if (value == QString(BlankMark)) {
        m_answers[index] = 0;
        return true;
    }
    if (!isValidAnswer(value))
        return false;
    m_answers[index] = value.isEmpty() ? 0 : value.front().unicode();
    return true;
}

bool SurveyAnswers::isEmpty() const {
    return std::all_of(m_answers.begin(), m_answers.end(), [](char16_t c) { return c == 0; }) &&
           std::all_of(m_complaints.begin(), m_complaints.end(), [](const QString& t) { return t.isEmpty(); });
}

QString SurveyAnswers::toAnswerString() const {
    // Starts as 224 "-" and overwrites only set answers, so the length never varies.
    QString text(QuestionCount, BlankMark);
    for (int i = 0; i < QuestionCount; ++i)
        if (m_answers[i] != 0)
            text[i] = QChar(m_answers[i]);
    return text;
}

SurveyAnswers SurveyAnswers::fromAnswerString(const QString& text) {
    SurveyAnswers survey;
    // Longer text is cut to 224; shorter text leaves the rest blank. For example, "3-x" sets
    // answer 0 to "3" and leaves answers 1 and 2 blank.
    const int n = std::min<int>(text.size(), QuestionCount);
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        survey.m_answers[i] = c >= u'0' && c <= u'3' ? c.unicode() : 0;
    }
    return survey;
}
