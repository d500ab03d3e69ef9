#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// What a clinician records about a patient that a recommendation must be checked against:
// pregnancy, breastfeeding, medicine classes and conditions, each a PtSafety row.
enum class SafetyKind { Status, Medicine, Condition, Other };

// One entry of the short lists the patient screens offer.
struct SafetyClass {
    QString code;    // stored in PtSafety.Item and named by the interaction table
    QString caption; // as the screens, questions and reports show it
    SafetyKind kind;
};

// One stored item. A code the lists do not know (written by a later version, or by hand) is
// kept as text: it is shown as the clinician's own words and matches no interaction.
struct SafetyItem {
    QString code;   // a SafetyClass code, "other" for free text, or anything stored
    QString detail; // the free text of "other"
    friend bool operator==(const SafetyItem&, const SafetyItem&) = default;
};

struct SafetyProfile {
    QList<SafetyItem> items;
    QDate asOf; // null: never recorded

    bool recorded() const { return asOf.isValid(); }
    bool has(const QString& code) const;
    // The free text of the profile: the "other" rows and every unknown code, in stored order.
    QStringList freeText() const;
    // The known codes, in the lists' order.
    QStringList codes() const;
};

namespace SafetyProfiles {

// Every class the screens offer, statuses first, then medicines, then conditions.
const QList<SafetyClass>& classes();
const SafetyClass* classFor(const QString& code);
// The caption of a known code; the stored text itself for any other.
QString captionOf(const SafetyItem& item);

// Stored as "none": a profile recorded with nothing to declare, so that its date is kept.
inline const QString NothingCode = QStringLiteral("none");
inline const QString OtherCode = QStringLiteral("other");

SafetyProfile Load(Database& db, int patientId);
// Replaces the patient's rows with the profile's, all dated profile.asOf, in one transaction.
void Save(Database& db, int patientId, const SafetyProfile& profile);
// Marks the profile as still correct on that day.
void Confirm(Database& db, int patientId, const QDate& day);

// Whether the profile should be confirmed again: recorded more than months ago.
bool NeedsConfirming(const SafetyProfile& profile, const QDate& today, int months);

// One line: "Safety (as of 3/4/26): Pregnant; Anticoagulants/antiplatelets; St John's wort",
// "Safety: nothing to declare (as of ...)" or "Safety: not recorded".
QString SummaryText(const SafetyProfile& profile);
// The report's lines: one item a line, free text last; "Not recorded." when never recorded.
QString ReportText(const SafetyProfile& profile);

} // namespace SafetyProfiles
