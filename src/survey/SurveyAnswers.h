#pragma once

#include <QString>
#include <array>

// One survey as the survey screen edits it and the analysis reads it: the answers of
// questions 1..224, addressed by answer index 0..223, and the five complaint lines.
// An answer is one character ("1", "2", "3" or "0") or blank.
class SurveyAnswers {
public:
    static constexpr int QuestionCount = 224;
    static constexpr int ComplaintCount = 5;
    static constexpr QChar BlankMark = u'-'; // how a blank answer is stored

    // Empty text when blank, otherwise the one character.
    QString answer(int index) const;
    // Empty text (or "-", which could not be stored apart from blank) makes the answer blank;
    // "0" to "3" is kept. Anything else is refused (false) and the answer stays as it was:
    // quick and voice entry write here without an answer box to check them.
    bool setAnswer(int index, const QString& value);
    // An answer the survey can hold: "0" to "3", or empty for blank.
    static bool isValidAnswer(const QString& value);
    void clearAnswer(int index) { m_answers[index] = 0; }
    bool isBlank(int index) const { return m_answers[index] == 0; }
    // The number the answer counts for: its digit, 0 when blank.
    int value(int index) const {
        const char16_t c = m_answers[index];
        return c >= u'0' && c <= u'9' ? c - u'0' : 0;
    }

    // Complaint line 0..4 (stored in qmaj1..qmaj5).
    const QString& complaint(int line) const { return m_complaints[line]; }
    void setComplaint(int line, const QString& text) { m_complaints[line] = text; }

    // True when no answer and no complaint is set.
    bool isEmpty() const;
    void clear() { *this = SurveyAnswers(); }

    // The stored form: 224 characters, "-" for a blank answer.
    QString toAnswerString() const;
    // Reads the stored form; a character that is "-" or missing (short or null text) is blank,
    // and so is one that no answer box could have stored.
    static SurveyAnswers fromAnswerString(const QString& text);

    friend bool operator==(const SurveyAnswers&, const SurveyAnswers&) = default;

private:
    std::array<char16_t, QuestionCount> m_answers{}; // 0 = blank
    std::array<QString, ComplaintCount> m_complaints;
};

// The Surv_Ans text of a survey.
inline QString AnswerString(const SurveyAnswers& survey) {
    return survey.toAnswerString();
}
