#pragma once

#include "core/AppError.h"
#include "survey/SurveyAnswers.h"

#include <QDateTime>
#include <array>

class Database;
struct Services;
struct SurveyState;

// Writes the survey on screen (survey.SurveyAnswers) of patientId:
// - forReview: a new row saved for clinician review (ForReview 1);
// - existing (an opened survey): rewrites its answers and non-empty complaint lines and
//   marks it completed, only when SurveyChanged; its date and patient stay;
// - otherwise: a new completed row, dated now.
// A new row's id goes to CurrentSurveyId. A patient that no longer exists is PatientGone
// (checked inside the saving transaction), and nothing is written. Database errors go to
// the caller.
void SaveSurvey(Database& db, const QDateTime& now, int patientId, SurveyState& survey, bool existing, bool forReview);

// The survey's patient was deleted (at another workstation, or here while the survey was open).
class PatientGone : public AppError {
public:
    PatientGone()
        : AppError(ErrorNumber::NoCurrentRecord,
                   QStringLiteral("This patient's record no longer exists; the survey was not saved.")) {}
};

// A stored survey. Missing answers (a short or null Surv_Ans) load blank, and so does a
// null complaint. A survey that does not exist, or whose patient is gone, is error 3021.
SurveyAnswers LoadSurvey(Database& db, int surveyId);

// The supplements of the protocol attached to each complaint line, as SurveyState holds them.
using ComplaintProtocolTexts = std::array<QString, 6>;
// A protocol attached to complaint line 0..4 of a stored survey; empty text detaches it.
void SaveComplaintProtocol(Database& db, int surveyId, int line, const QString& supplements);
// A stored survey's protocols; all empty when there is no such survey.
ComplaintProtocolTexts LoadComplaintProtocols(Database& db, int surveyId);

// Empties the work tables by flag: Groups, _grouptmp, _surveytmp and _CompTotals.
// Reports its own failures.
void Clean_Tables(Services& s, Database& db, bool groups, bool grouptmp, bool surveytmp, bool comptotals);
