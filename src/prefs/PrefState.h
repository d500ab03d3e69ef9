#pragma once

#include <QString>

// The preferences of this workstation (the Prefs settings) and the clinic's product lines.
struct PrefState {
    // Flags: 1 = on
    int PrefIntroMusic = 1;
    int PrefGreetSounds = 1;
    int PrefPassProtect = 0;
    int PrefOverdueCheck = 1;
    int PrefOverdueDays = 30;
    int PrefAutoUpdate = 1;
    int TimeSinceUpdateCheck = 10;
    int PrefDownloadMessages = 1;
    int PrefVoiceEntry = 0;
    int PrefSafetyMonths = 6; // a patient's safety profile older than this is confirmed at a new survey
    QString ProgramPassword;  // the stored Argon2id hash, never the password itself
    int ProductSelection = 0;
};
