/*
 * Parses the pipe-separated interaction table and indexes which table ingredients each catalogue
 * product holds, as a 64-bit mask. It then checks a patient's chosen products against the items of
 * the patient's safety profile. The built-in table is parsed once from a resource. The index is
 * rebuilt from the Vitamins and VitNutrient tables only when the database location or its
 * catalogue stamp changes. Check turns into a finding each rule whose profile item the patient has
 * and whose ingredient bit the product's mask carries, sorted avoid before caution before
 * separate; the remaining functions format, filter and summarise the findings and ask before
 * saving.
 */
#include "supplements/Interactions.h"

#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "data/Database.h"

#include <QFile>
#include <algorithm>

namespace {

// Gives empty text when the resource cannot be opened, which parse reads as a table with no rows.
QString resourceText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Reads one match spec, "kind: value"; everything after the first colon is the value, so patterns
// may hold colons. Example: "nutrient: zinc_mg >= 25" gives nutrient zinc_mg and atLeastPerDay 25.
std::optional<IngredientMatch> parseMatch(const QString& text) {
    IngredientMatch m;
    const QString kind = text.section(u':', 0, 0).trimmed();
    const QString value = text.section(u':', 1).trimmed();
    // An empty value rejects the spec, whatever its kind.
    if (value.isEmpty())
        return std::nullopt;
    if (kind == QLatin1String("nutrient")) {
        m.kind = IngredientMatch::Kind::Nutrient;
        m.nutrient = value.section(QStringLiteral(">="), 0, 0).trimmed();
        // Without ">=", atLeastPerDay keeps its default; with it, a missing, non-numeric, zero or
        // negative threshold rejects the spec.
        if (value.contains(QStringLiteral(">="))) {
            bool ok = false;
            m.atLeastPerDay = value.section(QStringLiteral(">="), 1).trimmed().toDouble(&ok);
            if (!ok || m.atLeastPerDay <= 0)
                return std::nullopt;
        }
        return m;
    }
    if (kind == QLatin1String("line")) {
        bool ok = false;
        m.kind = IngredientMatch::Kind::Line;
        m.line = value.toInt(&ok);
        return ok ? std::optional(m) : std::nullopt;
    }
    if (kind == QLatin1String("words")) {
        // A case-insensitive regular expression over the product's contents text; an invalid
        // pattern rejects the spec.
        m.words = QRegularExpression(value, QRegularExpression::CaseInsensitiveOption);
        return m.words.isValid() ? std::optional(m) : std::nullopt;
    }
    // Any other kind rejects the spec.
    return std::nullopt;
}

// A rule row has five fields: ingredient code, profile item, severity, text and source.
std::optional<InteractionRule> parseRule(const QStringList& parts, const InteractionTable& table) {
    if (parts.size() != 5)
        return std::nullopt;
    InteractionRule r;
    // Only ingredients defined on earlier lines can be named; the loop does not stop at a match,
    // so with a repeated code the last one wins.
    for (int i = 0; i < table.ingredients.size(); ++i)
        if (table.ingredients[i].code == parts[0].trimmed())
            r.ingredient = i;
    r.item = parts[1].trimmed();
    const QString severity = parts[2].trimmed();
    if (severity == QLatin1String("avoid")) {
        r.severity = InteractionSeverity::Avoid;
    } else if (severity == QLatin1String("caution")) {
        r.severity = InteractionSeverity::Caution;
    } else if (severity.startsWith(QLatin1String("separate "))) {
        bool ok = false;
        r.severity = InteractionSeverity::Separate;
        r.hours = severity.mid(9).trimmed().toInt(&ok);
        if (!ok || r.hours <= 0)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    r.text = parts[3].trimmed();
    r.source = parts[4].trimmed();
    // No row without its ingredient, a profile item the screens offer, a text and a source.
    if (r.ingredient < 0 || !SafetyProfiles::classFor(r.item) || r.text.isEmpty() || r.source.isEmpty())
        return std::nullopt;
    return r;
}

// Smaller means more severe: avoid 0, caution 1, separate 2; the sort in Check and Worst both use
// this order.
int rank(InteractionSeverity s) {
    switch (s) {
    case InteractionSeverity::Avoid:
        return 0;
    case InteractionSeverity::Caution:
        return 1;
    case InteractionSeverity::Separate:
        return 2;
    }
    return 3;
}

// Collects products in VitID order, each with its contents text, line, units per day and per-unit
// nutrient amounts.
QList<ProductFacts> readProducts(Database& db) {
    QHash<int, ProductFacts> byId;
    QList<int> order;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT VitID, Vit, CRGInfo, SupType, VitsperDay, NumberperDay FROM Vitamins ORDER BY VitID"));
    while (q.next()) {
        ProductFacts p;
        p.name = q.value(1).toString();
        const QString reference = q.value(2).toString();
        // The delivered reference text opens with the contents; a product written at the clinic
        // may not, and then its whole text is searched.
        const QStringList lines = reference.split(u'\n');
        const auto contents = std::find_if(lines.begin(), lines.end(),
                                           [](const QString& l) { return l.contains(QLatin1String(" provides: ")); });
        p.contents = contents != lines.end() ? contents->section(QStringLiteral(" provides: "), 1) : reference;
        // A null SupType leaves supType at its default.
        if (!q.value(3).isNull())
            p.supType = q.value(3).toInt();
        // Units per day are VitsperDay times NumberperDay; for example 2 × 3 = 6. A null column
        // reads as 0 and gives 0 units.
        p.unitsPerDay = q.value(4).toDouble() * q.value(5).toDouble();
        byId.insert(q.value(0).toInt(), p);
        order << q.value(0).toInt();
    }
    // Nutrient rows whose VitID is not in Vitamins are dropped; a nutrient repeated for one
    // product keeps the last row read.
    QSqlQuery n = db.exec(QStringLiteral("SELECT VitID, Nutrient, Amount FROM VitNutrient"));
    while (n.next()) {
        auto it = byId.find(n.value(0).toInt());
        if (it != byId.end())
            it->perUnit.insert(n.value(1).toString(), n.value(2).toDouble());
    }
    QList<ProductFacts> out;
    for (int id : order)
        out << byId.value(id);
    return out;
}

} // namespace

IngredientIndex::IngredientIndex(const QList<ProductFacts>& products, const InteractionTable& table) {
    // Of two products of one name the first counts, as everywhere a name finds a product.
    for (const ProductFacts& p : products) {
        // Keys are trimmed, case-folded names.
        const QString key = p.name.trimmed().toCaseFolded();
        if (!m_masks.contains(key))
            m_masks.insert(key, Interactions::ingredientsOf(p, table));
    }
}

// One index is kept for the whole process and reused while the database location and its
// CatalogueStamp stay the same. A missing stamp always rebuilds. A rebuild replaces the kept
// index, while holders of the old shared pointer keep theirs.
std::shared_ptr<const IngredientIndex> IngredientIndex::current(Database& db) {
    struct Kept {
        QString location;
        std::optional<qint64> stamp;
        std::shared_ptr<const IngredientIndex> index;
    };
    static Kept kept;
    const QVariant value = db.keptScalar(QStringLiteral("SELECT CatalogueStamp FROM ProgInfo LIMIT 1"));
    const std::optional<qint64> stamp = value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong());
    if (kept.index && stamp && stamp == kept.stamp && kept.location == db.location())
        return kept.index;
    kept = {db.location(), stamp, std::make_shared<const IngredientIndex>(readProducts(db), Interactions::builtIn())};
    return kept.index;
}

namespace Interactions {

// Each line that is not blank and does not start with # is either
// "ingredient|code|caption|matches" or a five-field rule. Parsing stops at the first bad line and
// returns the rows read so far; when error is given, it receives "line N: text", with N counted
// from 1.
InteractionTable parse(const QString& text, QString* error) {
    InteractionTable table;
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u'|');
        bool ok = true;
        if (parts[0] == QLatin1String("ingredient")) {
            IngredientDef d;
            // At most 64 ingredients, one per bit of the quint64 mask.
            ok = parts.size() >= 4 && table.ingredients.size() < 64;
            if (ok) {
                d.code = parts[1].trimmed();
                d.caption = parts[2].trimmed();
                // A pattern may hold "|" of its own.
                for (const QString& m : parts.mid(3).join(u'|').split(u';')) {
                    // Match specs are separated by ";" and every one must parse, or the whole line
                    // is refused; an ingredient holds when any of its specs does.
                    const auto match = parseMatch(m);
                    ok = ok && match.has_value();
                    if (match)
                        d.matches << *match;
                }
                ok = ok && !d.code.isEmpty() && !d.caption.isEmpty();
            }
            if (ok)
                table.ingredients << d;
        } else {
            // Any line that is not an ingredient row is read as a rule, so a rule may only name an
            // ingredient defined above it.
            const auto rule = parseRule(parts, table);
            ok = rule.has_value();
            if (ok)
                table.rules << *rule;
        }
        if (!ok) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(n + 1).arg(line);
            return table;
        }
    }
    return table;
}

const InteractionTable& builtIn() {
    // Parsed on first use and kept for the life of the process.
    static const InteractionTable table = parse(resourceText(QStringLiteral(":/supplements/interactions.txt")));
    return table;
}

// Bit i is set when any match of ingredient i holds, and the first match that holds ends the
// search for that ingredient. Example: zinc_mg 15 per unit at 2 units a day gives 30, which meets
// ">= 25".
quint64 ingredientsOf(const ProductFacts& product, const InteractionTable& table) {
    quint64 mask = 0;
    for (int i = 0; i < table.ingredients.size(); ++i) {
        for (const IngredientMatch& m : table.ingredients[i].matches) {
            bool holds = false;
            switch (m.kind) {
            case IngredientMatch::Kind::Nutrient: {
                const double amount = product.perUnit.value(m.nutrient);
                // A product without the nutrient never holds it, whatever the threshold.
                holds = amount > 0 && amount * product.unitsPerDay >= m.atLeastPerDay;
                break;
            }
            case IngredientMatch::Kind::Line:
                holds = product.supType == m.line;
                break;
            case IngredientMatch::Kind::Words:
                holds = m.words.match(product.contents).hasMatch();
                break;
            }
            if (holds) {
                mask |= quint64(1) << i;
                break;
            }
        }
    }
    return mask;
}

// Only rules whose item the profile has are kept; with none, no product is looked up.
QList<SafetyFinding> Check(const SafetyProfile& profile, const QStringList& products, const IngredientIndex& index,
                           const InteractionTable& table) {
    QList<const InteractionRule*> rules;
    for (const InteractionRule& r : table.rules)
        if (profile.has(r.item))
            rules << &r;
    QList<SafetyFinding> out;
    if (rules.isEmpty())
        return out;
    for (const QString& product : products) {
        const quint64 mask = index.maskOf(product);
        // A product with a zero mask gives no findings.
        if (mask == 0)
            continue;
        // One finding per product and matching rule, in table order, with the product name
        // trimmed.
        for (const InteractionRule* r : rules)
            if (mask & (quint64(1) << r->ingredient))
                out << SafetyFinding{product.trimmed(),
                                     table.ingredients[r->ingredient].caption,
                                     SafetyProfiles::classFor(r->item)->caption,
                                     r->severity,
                                     r->hours,
                                     r->text,
                                     r->source};
    }
    // stable_sort keeps product and rule order within each severity.
    std::stable_sort(out.begin(), out.end(), [](const SafetyFinding& a, const SafetyFinding& b) {
        return rank(a.severity) < rank(b.severity);
    });
    return out;
}

QList<SafetyFinding> Check(Database& db, int patientId, const QStringList& products) {
    const SafetyProfile profile = SafetyProfiles::Load(db, patientId);
    // An empty profile means no check and no index built.
    if (profile.items.isEmpty())
        return {};
    return Check(profile, products, *IngredientIndex::current(db));
}

QString SeverityText(const SafetyFinding& f) {
    switch (f.severity) {
    case InteractionSeverity::Avoid:
        return QStringLiteral("avoid");
    case InteractionSeverity::Caution:
        return QStringLiteral("caution");
    case InteractionSeverity::Separate:
        return QStringLiteral("separate by %1 hours").arg(f.hours);
    }
    return {};
}

// One line per finding, such as "AVOID - Name (Ingredient) with Item: text", with " [Source: ...]"
// appended when asked.
QString FindingLines(const QList<SafetyFinding>& findings, bool withSources) {
    QStringList lines;
    for (const SafetyFinding& f : findings) {
        QString line = QStringLiteral("%1 - %2 (%3) with %4: %5")
                           .arg(SeverityText(f).toUpper(), f.product, f.ingredient, f.item, f.text);
        if (withSources)
            line += QStringLiteral(" [Source: %1]").arg(f.source);
        lines << line;
    }
    return lines.join(u'\n');
}

// Empty findings give nullopt; otherwise the result is the lowest rank, the most severe.
std::optional<InteractionSeverity> Worst(const QList<SafetyFinding>& findings) {
    std::optional<InteractionSeverity> worst;
    for (const SafetyFinding& f : findings)
        if (!worst || rank(f.severity) < rank(*worst))
            worst = f.severity;
    return worst;
}

// Compares case-insensitively against the trimmed name; Check also stores names trimmed.
QList<SafetyFinding> Of(const QList<SafetyFinding>& findings, const QString& product) {
    QList<SafetyFinding> out;
    for (const SafetyFinding& f : findings)
        if (f.product.compare(product.trimmed(), Qt::CaseInsensitive) == 0)
            out << f;
    return out;
}

// The item is lower-cased to read inside the sentence; the hours come from the separate rule.
QString SeparateInstruction(const SafetyFinding& f) {
    return QStringLiteral("Take %1 at least %2 hours apart from your %3.")
        .arg(f.product)
        .arg(f.hours)
        .arg(f.item.toLower());
}

// With nothing found, the save goes ahead without asking.
bool ConfirmProducts(Services& s, Database& db, int patientId, const QStringList& products) {
    const QList<SafetyFinding> findings = Check(db, patientId, products);
    if (findings.isEmpty())
        return true;
    const QString text = QStringLiteral("The patient's safety profile speaks against some of these supplements:\n\n") +
                         FindingLines(findings) + QStringLiteral("\n\nSave anyway? No goes back to change the choice.");
    // A hasty Return goes back rather than past the warning.
    return s.messages.askYesNoDefaultNo(text, ErrorTrap::ProductTitle, MsgIcon::Exclamation);
}

} // namespace Interactions
