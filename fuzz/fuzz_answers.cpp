// Stored survey answer strings, as a damaged or foreign database could hold them: read,
// written back, and read again to the same answers.
#include "survey/SurveyAnswers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const SurveyAnswers once = SurveyAnswers::fromAnswerString(text);
    const SurveyAnswers twice = SurveyAnswers::fromAnswerString(once.toAnswerString());
    if (!(once == twice))
        std::abort();
    for (int i = 0; i < SurveyAnswers::QuestionCount; ++i)
        if (!SurveyAnswers::isValidAnswer(once.answer(i)))
            std::abort();
    return 0;
}
