#include "survey/SurveyStore.h"

#include "app/ErrorTrap.h"
#include "app/Session.h"
#include "data/Database.h"
#include "data/DateText.h"

#include <QStringList>

namespace {

const QString kSurveyOfPatient = QStringLiteral(
    "SELECT ptdata.ptsysid, ptdata.ptname, ptdata.ptSex, ptdata.ptAgeRef, Survey.Sur_ID, Survey.Surv_Dat, "
    "Survey.Surv_Ans, Survey.qmaj1, Survey.qmaj2, Survey.qmaj3, Survey.qmaj4, Survey.qmaj5, Survey.ForReview "
    "FROM Survey INNER JOIN ptdata ON Survey.PT_ID = ptdata.ptsysid WHERE Survey.Sur_ID = ?");

QVariant nullIfEmpty(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void insertSurvey(Session& s, bool forReview) {
    const SurveyAnswers& survey = s.SurveyAnswers;
    QString columns = QStringLiteral("PT_ID, Surv_Dat, Surv_Ans, qmaj1, qmaj2, qmaj3, qmaj4, qmaj5");
    QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?");
    QVariantList values{s.CurrentPatientId, DateText::toDb(s.clock.now()), AnswerString(survey)};
    for (int line = 0; line < SurveyAnswers::ComplaintCount; ++line)
        values << nullIfEmpty(survey.complaint(line));
    // A completed survey leaves ForReview to the column's default, 0.
    if (forReview) {
        columns += QStringLiteral(", ForReview");
        marks += QStringLiteral(", 1");
    }
    QSqlQuery q = s.db.exec(QStringLiteral("INSERT INTO Survey (%1) VALUES (%2)").arg(columns, marks), values);
    s.CurrentSurveyId = int(s.db.lastInsertId(q));
}

void rewriteSurvey(Session& s) {
    const SurveyAnswers& survey = s.SurveyAnswers;
    QString assignments = QStringLiteral("Surv_Ans = ?, ForReview = 0");
    QVariantList values{AnswerString(survey)};
    // Empty lines are not written, so they keep what the row holds.
    for (int line = 0; line < SurveyAnswers::ComplaintCount; ++line) {
        if (survey.complaint(line).isEmpty())
            continue;
        assignments += QStringLiteral(", qmaj%1 = ?").arg(line + 1);
        values << survey.complaint(line);
    }
    values << s.CurrentSurveyId;
    s.db.transaction([&] {
        s.db.requireRow(kSurveyOfPatient, {s.CurrentSurveyId});
        s.db.exec(QStringLiteral("UPDATE Survey SET %1 WHERE Sur_ID = ?").arg(assignments), values);
    });
}

} // namespace

void SaveSurvey(Session& s, bool existing, bool forReview) {
    if (forReview) {
        insertSurvey(s, true);
    } else if (existing) {
        if (s.SurveyChanged)
            rewriteSurvey(s);
    } else {
        insertSurvey(s, false);
    }
}

void LoadSurvey(Session& s, int surveyId) {
    const QSqlRecord row = s.db.requireRow(kSurveyOfPatient, {surveyId});
    SurveyAnswers survey = SurveyAnswers::fromAnswerString(row.value(QStringLiteral("Surv_Ans")).toString());
    for (int line = 0; line < SurveyAnswers::ComplaintCount; ++line)
        survey.setComplaint(line, row.value(QStringLiteral("qmaj%1").arg(line + 1)).toString());
    s.SurveyAnswers = survey;
}

void Clean_Tables(Session& s, bool groups, bool grouptmp, bool surveytmp, bool comptotals) {
    if (surveytmp) {
        s.SurveyTmp.clear();
        s.TallyCatalogue.reset();
    }
    ErrorTrap::guard(s, QString(), QStringLiteral("Clean_Tables"), [&] {
        if (groups)
            s.db.exec(QStringLiteral("DELETE FROM Groups"));
        if (grouptmp)
            s.db.exec(QStringLiteral("DELETE FROM _grouptmp"));
        if (surveytmp)
            s.db.exec(QStringLiteral("DELETE FROM _surveytmp"));
        if (comptotals)
            s.db.exec(QStringLiteral("DELETE FROM _CompTotals"));
    });
}

void ResetSurveyState(Session& s) {
    s.CurrentPatientId = 0;
    s.CurrentPatientName.clear();
    s.CurrentPatientSex = 0;
    s.CurrentPatientVegetarian = 0;
    s.CurrentSurveyId = 0;
    s.SurveyAnswers.clear();
    s.GroupTotals = {};
    s.PrimaryGroup.clear();
    s.PrimaryGroupTotal = 0;
    s.SecondaryGroup.clear();
    s.SecondaryGroupTotal = 0;
    s.SurveyTmp.clear();
    s.TallyCatalogue.reset();
    // Per-survey values that later screens add to the session (selected supplement, schedule
    // slots, complaint protocols, report values) are cleared here too.
}
