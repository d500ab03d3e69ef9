#pragma once

#include "patients/SafetyProfile.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Database;
struct Services;

enum class InteractionSeverity { Avoid, Caution, Separate };

// How a product is known to hold an ingredient: its nutrient amounts, its product line, or words
// of its contents. Never its name: a product renamed or added at the clinic is checked alike.
struct IngredientMatch {
    enum class Kind { Nutrient, Line, Words } kind = Kind::Words;
    QString nutrient;
    double atLeastPerDay = 0; // Nutrient: the daily amount at the label dose it takes; 0 any amount
    int line = -1;
    QRegularExpression words;
};

struct IngredientDef {
    QString code;
    QString caption;
    QList<IngredientMatch> matches; // any one will do
};

// One row of the interaction table: an ingredient against a profile item, with its source.
struct InteractionRule {
    int ingredient = -1; // position in InteractionTable::ingredients
    QString item;        // a SafetyProfiles class code
    InteractionSeverity severity = InteractionSeverity::Caution;
    int hours = 0; // Separate: how far apart
    QString text;
    QString source;
};

struct InteractionTable {
    QList<IngredientDef> ingredients; // at most 64: a product's ingredients are one bit mask
    QList<InteractionRule> rules;
};

// A product of the catalogue as the check reads it.
struct ProductFacts {
    QString name;
    QString contents; // the reference text's "Each ... provides:" line, or the whole text without one
    std::optional<int> supType;
    double unitsPerDay = 0; // at the label dose
    QHash<QString, double> perUnit;
};

// One product against one profile item.
struct SafetyFinding {
    QString product;
    QString ingredient; // caption
    QString item;       // the profile item's caption
    InteractionSeverity severity = InteractionSeverity::Caution;
    int hours = 0;
    QString text;
    QString source;
    friend bool operator==(const SafetyFinding&, const SafetyFinding&) = default;
};

// The ingredients of every catalogue product, by folded name, read once per catalogue stamp.
class IngredientIndex {
public:
    IngredientIndex() = default;
    IngredientIndex(const QList<ProductFacts>& products, const InteractionTable& table);
    // The kept index while the catalogue is unchanged; otherwise a new one.
    static std::shared_ptr<const IngredientIndex> current(Database& db);
    quint64 maskOf(const QString& product) const { return m_masks.value(product.trimmed().toCaseFolded()); }

private:
    QHash<QString, quint64> m_masks;
};

namespace Interactions {

// Reads interactions.txt (its format is described at its top). On a fault, error names the
// line and the table holds what came before it.
InteractionTable parse(const QString& text, QString* error = nullptr);
// The table built into the program (share/catalogue/interactions.txt), parsed once.
const InteractionTable& builtIn();

// The bit mask of the table's ingredients one product holds.
quint64 ingredientsOf(const ProductFacts& product, const InteractionTable& table);

// The findings for the products against the profile: "avoid" first, then "caution", then
// "separate", each in the products' order. Unknown profile items match nothing.
QList<SafetyFinding> Check(const SafetyProfile& profile, const QStringList& products, const IngredientIndex& index,
                           const InteractionTable& table = builtIn());
// The same for the patient's stored profile and the catalogue as it is now.
QList<SafetyFinding> Check(Database& db, int patientId, const QStringList& products);

QString SeverityText(const SafetyFinding& f); // "avoid", "caution", "separate by 4 hours"
// One line a finding: "AVOID - Ginkgo Leaf 120 (ginkgo) with Anticoagulants/antiplatelets: <text>".
QString FindingLines(const QList<SafetyFinding>& findings, bool withSources = false);
// The findings' worst severity, empty when there are none.
std::optional<InteractionSeverity> Worst(const QList<SafetyFinding>& findings);
// The findings of one product.
QList<SafetyFinding> Of(const QList<SafetyFinding>& findings, const QString& product);
// For the patient's schedule: "Take Iron Bisglycinate 25 at least 4 hours apart from your levothyroxine."
QString SeparateInstruction(const SafetyFinding& f);

// Before a choice of products goes on: true when nothing is found or the clinician answers
// "Save anyway?" with Yes (the default is No).
bool ConfirmProducts(Services& s, Database& db, int patientId, const QStringList& products);

// The product names of schedule rows, in their order.
template <typename Rows> QStringList productsOf(const Rows& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << r.Supplement;
    return out;
}

} // namespace Interactions
