#pragma once

#include <QString>

// The current patient, as every screen after the patient screens reads it.
struct PatientState {
    int CurrentPatientId = 0;
    QString CurrentPatientName;
    int CurrentPatientSex = 0;
    int CurrentPatientVegetarian = 0;
    bool EditingPatient = false;

    void clearPatient() {
        CurrentPatientId = 0;
        CurrentPatientName.clear();
        CurrentPatientSex = 0;
        CurrentPatientVegetarian = 0;
    }
};
