#pragma once

#include "patients/SafetyProfile.h"

#include <QGroupBox>
#include <QHash>

class QCheckBox;
class QLabel;
class QLineEdit;

// "Safety": the patient's pregnancy, breastfeeding, medicine classes and conditions as check
// boxes, anything else as free text, and the day the profile was last confirmed.
class SafetyPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit SafetyPanel(QWidget* parent = nullptr);

    void setProfile(const SafetyProfile& profile);
    // What the boxes say now, dated as loaded (the caller dates a changed profile).
    SafetyProfile profile() const;
    bool changed() const { return profile().items != m_loaded.items; }
    // Pregnancy and breastfeeding are offered for female patients only.
    void setFemale(bool female);

private:
    QHash<QString, QCheckBox*> m_boxes; // by class code
    QLineEdit* m_txtOther;
    QLabel* m_lblAsOf;
    SafetyProfile m_loaded;
};
