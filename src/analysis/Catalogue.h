#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class Database;
class SurveyAnswers;

// One Vitamins row with the columns the tally copies to its rows. Texts keep a database
// null as a null QString and numbers as an empty optional, since readers leave a value
// alone where the row has none.
struct CatalogueProduct {
    int VitID = 0;
    QString Vit;
    QString VitDesc;
    QString AnswerLink;  // pipe list of questions: primary recommendation
    QString AnswerLinkS; // pipe list of questions: secondary recommendation
    std::optional<int> VitsperDay;
    std::optional<int> NumberperDay;
    QString VitSugestions;
    QString TabSheetName;
    std::optional<int> Alert;
    QString AlertText;
    std::optional<int> Vegetarian;
    std::optional<int> SupType; // 0 Corvane, 1 Phytora
    QString SupBotQuans;
    QString DefBotQuan;
    QString CRGInfo;
    QString UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS;
};

// The question numbers (1..224) a pipe list names, each once, in list order. Only a
// whole number between two bars counts, the way "|n|" matches inside the text.
std::vector<int> LinkedQuestions(const QString& pipeList);

// A hash of a supplement name that ignores letter case, as the database compares names:
// names equal without regard to case hash alike.
quint32 FoldedNameHash(const QString& name);

// A read-only snapshot of the catalogue in VitID order, with the question links
// indexed so that a tally touches only the products its answered questions name.
class Catalogue {
public:
    Catalogue() : Catalogue(std::vector<CatalogueProduct>{}) {}
    explicit Catalogue(std::vector<CatalogueProduct> products);

    // Every Vitamins row, in VitID order.
    static std::shared_ptr<const Catalogue> load(Database& db);
    // Every row's links, but the other columns only of the products that the answered
    // questions of the given groups link to: the only ones a tally of them can return.
    // Reading the whole catalogue costs far more than the tally itself.
    static std::shared_ptr<const Catalogue> loadFor(Database& db, const SurveyAnswers& survey,
                                                    const QStringList& groups);
    // True when every product a tally of these groups can return was read in full.
    bool covers(const SurveyAnswers& survey, const QStringList& groups) const;

    int size() const { return int(m_store->size()); }
    const CatalogueProduct& at(int i) const { return (*m_store)[size_t(i)]; }
    // A product that keeps the snapshot's rows alive while it is held.
    std::shared_ptr<const CatalogueProduct> product(int i) const { return {m_store, &at(i)}; }
    quint32 nameHash(int i) const { return m_nameHash[size_t(i)]; }

    // Positions of the products whose AnswerLink (primary) or AnswerLinkS names question n,
    // ascending; empty for a number outside 1..224.
    std::span<const int> primaryLinks(int question) const { return links(m_primary, question); }
    std::span<const int> secondaryLinks(int question) const { return links(m_secondary, question); }

private:
    using LinkLists = std::vector<std::vector<int>>;
    // Compressed lists: the products of question n are items[offsets[n] .. offsets[n + 1]).
    struct LinkIndex {
        std::vector<int> offsets;
        std::vector<int> items;
    };
    Catalogue(std::vector<CatalogueProduct> products, LinkIndex primary, LinkIndex secondary,
              std::vector<char> complete);
    static LinkIndex buildIndex(const LinkLists& perProduct);
    static std::span<const int> links(const LinkIndex& index, int question);
    // Positions of the products the answered questions of the groups link to, ascending.
    static std::vector<int> reachable(const LinkIndex& primary, const LinkIndex& secondary, int size,
                                      const SurveyAnswers& survey, const QStringList& groups);

    // One block for all products: tally rows share its count instead of one per product.
    std::shared_ptr<const std::vector<CatalogueProduct>> m_store;
    std::vector<quint32> m_nameHash;
    std::vector<char> m_complete; // every column was read
    LinkIndex m_primary;
    LinkIndex m_secondary;
};
