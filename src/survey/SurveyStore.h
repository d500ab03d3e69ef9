#pragma once

struct Session;

// Writes the survey on screen (Session::SurveyAnswers):
// - forReview: a new row saved for clinician review (ForReview 1);
// - existing (an opened survey): rewrites its answers and non-empty complaint lines and
//   marks it completed, only when SurveyChanged; its date and patient stay;
// - otherwise: a new completed row.
// A new row's id goes to CurrentSurveyId. Database errors go to the caller.
void SaveSurvey(Session& s, bool existing, bool forReview);

// Fills Session::SurveyAnswers from a stored survey. Missing answers (a short or null
// Surv_Ans) load blank, and so does a null complaint. A survey that does not exist, or
// whose patient is gone, is error 3021.
void LoadSurvey(Session& s, int surveyId);

// Empties the work tables by flag: Groups, _grouptmp, _surveytmp (with the session's tally
// rows, which stand in for it) and _CompTotals. Reports its own failures.
void Clean_Tables(Session& s, bool groups, bool grouptmp, bool surveytmp, bool comptotals);

// Clears the per-survey state before a new survey begins.
void ResetSurveyState(Session& s);
