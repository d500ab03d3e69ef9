#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <span>
#include <vector>

class Database;

// One Vitamins row with the columns the tally copies to its rows.
struct CatalogueProduct {
    int VitID = 0;
    QString Vit;
    QString VitDesc;
    QString AnswerLink;  // pipe list of questions: primary recommendation
    QString AnswerLinkS; // pipe list of questions: secondary recommendation
    int VitsperDay = 0;
    int NumberperDay = 0;
    QString VitSugestions;
    QString TabSheetName;
    int Alert = 0;
    QString AlertText;
    int Vegetarian = 0;
    int SupType = -1; // 0 Corvane, 1 Phytora; -1 when not set, so it belongs to neither line
    QString SupBotQuans;
    QString DefBotQuan;
    QString CRGInfo;
    QString UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS;
};

// The question numbers (1..224) a pipe list names, each once, in list order. Only a
// whole number between two bars counts, the way "|n|" matches inside the text.
std::vector<int> LinkedQuestions(const QString& pipeList);

// A read-only snapshot of the catalogue in VitID order, with the question links
// indexed so that a tally touches only the products its answered questions name.
class Catalogue {
public:
    Catalogue() : Catalogue(std::vector<CatalogueProduct>{}) {}
    explicit Catalogue(std::vector<CatalogueProduct> products);

    // Every Vitamins row, in VitID order.
    static std::shared_ptr<const Catalogue> load(Database& db);

    int size() const { return int(m_products.size()); }
    const std::shared_ptr<const CatalogueProduct>& product(int i) const { return m_products[size_t(i)]; }

    // Positions of the products whose AnswerLink (primary) or AnswerLinkS names question n,
    // ascending; empty for a number outside 1..224.
    std::span<const int> primaryLinks(int question) const { return links(m_primary, question); }
    std::span<const int> secondaryLinks(int question) const { return links(m_secondary, question); }

private:
    // Compressed lists: the products of question n are items[offsets[n] .. offsets[n + 1]).
    struct LinkIndex {
        std::vector<int> offsets;
        std::vector<int> items;
    };
    static LinkIndex buildIndex(const std::vector<std::vector<int>>& perProduct);
    static std::span<const int> links(const LinkIndex& index, int question);

    std::vector<std::shared_ptr<const CatalogueProduct>> m_products;
    LinkIndex m_primary;
    LinkIndex m_secondary;
};
