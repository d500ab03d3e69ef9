#pragma once

#include <QString>

class Database;
struct PatientState;
struct Services;

// What the patient screens are handed by their opener.
struct PatientContext {
    Services& services;
    Database& db;
    PatientState& patient;
    // Why the screen was opened, and for "Survey" whether the survey is only to be viewed.
    QString callerMode;
    bool surveyViewOnly = false;
};
