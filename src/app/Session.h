#pragma once

#include "analysis/TallyRow.h"
#include "app/Clock.h"
#include "survey/SurveyAnswers.h"
#include "survey/SurveyGroups.h"

#include <QString>
#include <QStringList>
#include <functional>

class Database;
class Messages;
class Settings;

// Why a shared screen was opened; spelled exactly as the screens compare them.
namespace CallerModes {
inline const QString Survey = QStringLiteral("Survey");
inline const QString ReviewSurv = QStringLiteral("ReviewSurv");
inline const QString EditPatient = QStringLiteral("Edit_Patient");
inline const QString Protocol = QStringLiteral("Protocol");
inline const QString WhatamI = QStringLiteral("WhatamI");
inline const QString Suplement = QStringLiteral("Suplement");
inline const QString Supwiz = QStringLiteral("Supwiz");
inline const QString SchBrowse = QStringLiteral("SchBrowse");
inline const QString CompSurv = QStringLiteral("CompSurv");
inline const QString BegDateBrowse = QStringLiteral("cmdbegdatebrowse");
inline const QString EndDateBrowse = QStringLiteral("cmdenddatebrowse");
inline const QString SurveySays = QStringLiteral("SurveySays");
inline const QString DoseSch = QStringLiteral("frmDoseSch");
} // namespace CallerModes

// Thrown after the exit hook returns (it only returns in tests), so that nothing
// after "end the program" runs.
// Deliberately not a std::exception, so that no handler's guard mistakes it for a failure.
struct ProgramEnded {
    int code;
};

// The state every screen shares for the whole run, under the system's names,
// plus the seams (database, settings, messages, clock) the screens reach through it.
struct Session {
    Session(Database& database, Settings& settingsStore, Messages& messageSink, Clock& clockSource)
        : db(database), settings(settingsStore), messages(messageSink), clock(clockSource) {}

    Database& db;
    Settings& settings;
    Messages& messages;
    Clock& clock;

    // Folders
    QString ProgramFolder;
    QString MediaFolder;
    QString DataFolder;
    QString UpdateDirectory;

    // Current patient and survey
    QString CallerMode;
    int CurrentPatientId = 0;
    QString CurrentPatientName;
    int CurrentPatientSex = 0;
    int CurrentPatientVegetarian = 0;
    int CurrentSurveyId = 0;
    bool EditingPatient = false;
    bool SurveyViewOnly = false;
    bool SurveyChanged = false;
    bool NotInTour = true;
    QString ScreenMode = QStringLiteral("1024 x 768");
    int RunsSinceBackup = 0;
    QString ProgramPassword; // the stored Argon2id hash, never the password itself
    int ProductSelection = 0;

    // Preference flags (1 = on)
    int PrefIntroMusic = 1;
    int PrefGreetSounds = 1;
    int PrefPassProtect = 0;
    int PrefOverdueCheck = 1;
    int PrefOverdueDays = 30;
    int PrefAutoUpdate = 1;
    int TimeSinceUpdateCheck = 10;
    int PrefDownloadMessages = 1;
    int PrefVoiceEntry = 0;

    // Per-survey state; ResetSurveyState clears all of it.
    ::SurveyAnswers SurveyAnswers;             // the survey on screen
    std::array<int, GroupCount> GroupTotals{}; // range-table order
    QString PrimaryGroup;
    int PrimaryGroupTotal = 0;
    QString SecondaryGroup; // "None" when no second group qualifies
    int SecondaryGroupTotal = 0;
    TallyRows SurveyTmp;                             // the tally rows (_surveytmp), in stored order
    std::shared_ptr<const Catalogue> TallyCatalogue; // the catalogue as the current scoring run read it

    // Command line of this run (the main window acts on /T).
    QString CommandLine;

    // The article the 5152 recovery creates again (set by the article routine).
    QString PendingDocumentName;
    std::function<void(const QString&)> createNewEd;

    // Starts another program without waiting; tests replace it to observe restarts.
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram;

    // "End the program": the program's hook never returns; a test's hook records
    // the code and returns, and then ProgramEnded stops the caller.
    std::function<void(int)> exitHook;
    [[noreturn]] void endProgram(int code = 0) {
        if (exitHook)
            exitHook(code);
        throw ProgramEnded{code};
    }
};
