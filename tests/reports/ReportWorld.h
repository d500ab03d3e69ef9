#pragma once

// A world for one report: the clinic, a patient with a survey, its complaints and protocols,
// and a word processor in the session (the recording one unless a test brings its own).
#include "app/SessionReports.h"
#include "clinic/Clinic.h"
#include "core/ErrorTrap.h"
#include "support/PatientFixture.h"
#include "support/RecordingEngine.h"
#include "support/TestEnv.h"

#include <memory>

inline ClinicData clinic(const QString& fax) {
    ClinicData c;
    c.CoName = QStringLiteral("Harbor Wellness");
    c.CoAddress = QStringLiteral("12 Main Street");
    c.CoCity = QStringLiteral("Springfield");
    c.CoState = QStringLiteral("IL");
    c.CoZip = QStringLiteral("62701");
    c.CoPhone = QStringLiteral("(217) 555-0100");
    c.CoFax = fax;
    c.CoPrac[0] = QStringLiteral("Dr. Lee");
    return c;
}

inline std::shared_ptr<CatalogueProduct> product(const QString& name, int perDose, int doses) {
    auto p = std::make_shared<CatalogueProduct>();
    p->Vit = name;
    p->VitsperDay = perDose;
    p->NumberperDay = doses;
    p->Vegetarian = 1;
    p->SupType = 0;
    return p;
}

struct ReportWorld {
    explicit ReportWorld(std::shared_ptr<DocumentEngine> wordProcessor = std::make_shared<RecordingEngine>())
        : documents(std::move(wordProcessor)), engine(dynamic_cast<RecordingEngine*>(documents.get())) {
        Session& s = *env.session;
        s.WordProcessor = documents;
        env.loadSmallCatalogue();
        Clinic::Save(env.db, clinic(QStringLiteral("(217) 555-0199")));
        patientId = PatientFixture::addPatient(env, QStringLiteral("Jane Patient"));
        surveyId = PatientFixture::addSurvey(env, patientId);
        s.CurrentPatientId = patientId;
        s.CurrentPatientName = QStringLiteral("Jane Patient");
        s.CurrentSurveyId = surveyId;
        s.SurveyAnswers.setComplaint(0, QStringLiteral("Tired all day"));
        s.SurveyAnswers.setComplaint(1, QStringLiteral("Bloating"));
        s.SurveyAnswers.setComplaint(3, QStringLiteral("Cold hands"));
        s.SurveyAnswers.setComplaint(4, QStringLiteral("Headaches"));
        s.ComplaintProtocols[1] = QStringLiteral("Digest Plus, Ginger Root");
        s.ComplaintProtocols[3] = QStringLiteral("Iron Chelate");
        // Answers that score Group 7b first and Group 1 second, for the runs that score the survey.
        s.SurveyAnswers.setAnswer(121, QStringLiteral("3"));
        for (int i = 0; i < 3; ++i)
            s.SurveyAnswers.setAnswer(i, QStringLiteral("2"));
        // The gathers alone read the scoring as it stands: a female primary concern here.
        scored(QStringLiteral("GF"), 12, QStringLiteral("G7b"), 5);
    }
    void scored(const QString& primary, int primaryTotal, const QString& secondary, int secondaryTotal) {
        Session& s = *env.session;
        s.PrimaryGroup = primary;
        s.PrimaryGroupTotal = primaryTotal;
        s.SecondaryGroup = secondary;
        s.SecondaryGroupTotal = secondaryTotal;
        // Eight primary-link and twelve secondary-link supplements.
        s.SurveyTmp.clear();
        for (int i = 0; i < 8; ++i)
            s.SurveyTmp.append(TallyRow{product(QStringLiteral("Prime %1").arg(i), 1 + i % 3, 2), 10 - i, 0, 0});
        for (int i = 0; i < 12; ++i)
            s.SurveyTmp.append(TallyRow{product(QStringLiteral("Second %1").arg(i), 2, 1 + i % 3), 0, 20 - i, 0});
    }
    // Schedule rows with ids given out of order, so only ORDER BY ID gives id order.
    // Rows of the current survey's schedule; with runsOut, each with that refill date.
    void schedule(int rows, const QString& runsOut = QStringLiteral("1899-12-30 00:00:00")) {
        for (int i = 0; i < rows; ++i) {
            const int id = 500 - 7 * ((i * 11) % rows);
            env.db.exec(QStringLiteral("INSERT INTO SupSch (ID, PatID, SurID, Supplement, VitInfo, Instructions, UA, "
                                       "BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS, expdate) "
                                       "VALUES (?, ?, ?, ?, ?, ?, '1', '0', '', '2', '0', '1', '0', '3', ?)"),
                        {id, patientId, surveyId, QStringLiteral("Scheduled %1").arg(id),
                         QStringLiteral("For %1").arg(id), QStringLiteral("Take %1 daily").arg(id), runsOut});
        }
    }
    ReportContext context() { return ReportContextOf(*env.session); }
    // The report as the print dialog starts it, through the error trap like the dialog's OK.
    void run(const QString& kind, const QString& method, bool patientEd = false, bool clinicianEd = false) {
        ErrorTrap::guard(*env.session, QStringLiteral("frmPrintReport"), QStringLiteral("cmdOk_Click"), [&] {
            RunSessionReport(*env.session, {kind, method, QStringLiteral("Dr. Lee"), patientEd, clinicianEd});
        });
    }
    ReportFieldSet& fields() { return env.session->ReportFields; }

    TestEnv env;
    std::shared_ptr<DocumentEngine> documents;
    RecordingEngine* engine; // when the word processor is the recording one
    int patientId = 0;
    int surveyId = 0;
};
