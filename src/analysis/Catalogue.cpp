/*
 * Builds Catalogue snapshots from the Vitamins table. Each product's AnswerLink and AnswerLinkS
 * pipe lists are parsed into question numbers, then turned into a compressed question-to-products
 * index, so a tally finds products by question. load reads every column of every row. loadFor
 * reads the links of every row, uses reachable to find the products that the answered questions of
 * the given groups link to, and reads the other columns only for those. It marks them in
 * m_complete so that covers can tell whether a snapshot is enough for a later tally.
 */
#include "analysis/Catalogue.h"

#include "data/Database.h"
#include "survey/SurveyAnswers.h"
#include "survey/SurveyGroups.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

// For example "|3|17|x|3|300|" gives 3 and 17. "x" is not digits, the second 3 is a duplicate, and
// 300 is above QuestionCount. Text before the first bar or after the last is ignored.
std::vector<int> LinkedQuestions(const QString& pipeList) {
    std::vector<int> questions;
    const QChar* text = pipeList.constData();
    qsizetype bar = pipeList.indexOf(u'|');
    while (bar >= 0) {
        const qsizetype next = pipeList.indexOf(u'|', bar + 1);
        if (next < 0)
            break;
        // A whole number as the text would spell it: digits, no leading zero, at most three.
        const qsizetype len = next - bar - 1;
        // The first-character test rejects "0" and "07", so every result is at least 1. The length
        // limit keeps n below 1000.
        if (len >= 1 && len <= 3 && text[bar + 1] != u'0') {
            int n = 0;
            bool digits = true;
            for (qsizetype i = bar + 1; i < next && digits; ++i) {
                digits = text[i] >= u'0' && text[i] <= u'9';
                // The loop stops after the first non-digit, and that n is then thrown away.
                n = n * 10 + (text[i].unicode() - u'0');
            }
            // Duplicates are left out, so a product is listed at most once per question in the
            // index.
            if (digits && n <= SurveyAnswers::QuestionCount &&
                std::find(questions.begin(), questions.end(), n) == questions.end())
                questions.push_back(n);
        }
        // The closing bar doubles as the opening bar of the next item, so "|3|17|" yields both
        // numbers.
        bar = next;
    }
    return questions;
}

// ASCII is folded by hand and other UTF-16 units by toCaseFolded, so "Zinc" and "ZINC" hash alike.
// Each unit is xor-ed in, then multiplied with 32-bit wraparound.
quint32 FoldedNameHash(const QString& name) {
    quint32 h = 2166136261u;
    for (QChar c : name) {
        char16_t u = c.unicode();
        if (u < 0x80) {
            if (u >= u'A' && u <= u'Z')
                u += u'a' - u'A';
        } else if (c.isSurrogate()) {
            continue; // folding acts on whole code points; pairs stay out of the hash
        } else {
            u = c.toCaseFolded().unicode();
        }
        h = (h ^ u) * 16777619u;
    }
    return h;
}

namespace {

// The member pointer picks the column. List p belongs to product p, the position buildIndex
// records.
std::vector<std::vector<int>> parseLinks(const std::vector<CatalogueProduct>& products,
                                         QString CatalogueProduct::*field) {
    std::vector<std::vector<int>> lists;
    lists.reserve(products.size());
    for (const CatalogueProduct& p : products)
        lists.push_back(LinkedQuestions(p.*field));
    return lists;
}

} // namespace

// Rows given here are taken as read in full, so every product is marked complete and covers is
// always true for such a snapshot.
Catalogue::Catalogue(std::vector<CatalogueProduct> products)
    : Catalogue(products, buildIndex(parseLinks(products, &CatalogueProduct::AnswerLink)),
                buildIndex(parseLinks(products, &CatalogueProduct::AnswerLinkS)),
                std::vector<char>(products.size(), 1)) {}

Catalogue::Catalogue(std::vector<CatalogueProduct> products, LinkIndex primary, LinkIndex secondary,
                     std::vector<char> complete)
    : m_complete(std::move(complete)), m_primary(std::move(primary)), m_secondary(std::move(secondary)) {
    // The hashes are taken before the products move into the shared store.
    m_nameHash.reserve(products.size());
    for (const CatalogueProduct& p : products)
        m_nameHash.push_back(FoldedNameHash(p.Vit));
    m_store = std::make_shared<const std::vector<CatalogueProduct>>(std::move(products));
}

// Survey indexes start at 0 and question numbers at 1, hence index + 1. Groups with no range,
// NoGroup and blank answers add nothing. The marks drop duplicates, and the scan returns the
// positions ascending.
std::vector<int> Catalogue::reachable(const LinkIndex& primary, const LinkIndex& secondary, int size,
                                      const SurveyAnswers& survey, const QStringList& groups) {
    std::vector<char> marked(size_t(size), 0);
    for (const QString& group : groups) {
        const auto range = GroupQuestionRange(group);
        if (!range || group == NoGroup)
            continue;
        for (int index = range->first; index <= range->last; ++index) {
            if (survey.isBlank(index))
                continue;
            for (int p : links(primary, index + 1))
                marked[size_t(p)] = 1;
            for (int p : links(secondary, index + 1))
                marked[size_t(p)] = 1;
        }
    }
    std::vector<int> positions;
    for (size_t p = 0; p < marked.size(); ++p)
        if (marked[p])
            positions.push_back(int(p));
    return positions;
}

bool Catalogue::covers(const SurveyAnswers& survey, const QStringList& groups) const {
    const std::vector<int> positions = reachable(m_primary, m_secondary, size(), survey, groups);
    // An empty set of positions gives true.
    return std::all_of(positions.begin(), positions.end(), [this](int p) { return m_complete[size_t(p)] != 0; });
}

// A counting sort. Question n is counted in offsets[n + 1], and the running sum turns the counts
// into start positions. For example, product 0 linking {3} and product 1 linking {3,5} give
// offsets[3]=0, offsets[4]=2, offsets[6]=3 and items [0,1,1]. Question 3 is then {0,1} and
// question 5 is {1}. QuestionCount + 2 slots hold offsets[0..QuestionCount+1], enough because
// LinkedQuestions never gives a number above QuestionCount.
Catalogue::LinkIndex Catalogue::buildIndex(const LinkLists& perProduct) {
    constexpr int slotCount = SurveyAnswers::QuestionCount + 2;
    LinkIndex index;
    index.offsets.assign(slotCount, 0);
    for (const auto& questions : perProduct)
        for (int n : questions)
            ++index.offsets[size_t(n) + 1];
    for (int n = 1; n < slotCount; ++n)
        index.offsets[n] += index.offsets[n - 1];
    index.items.resize(size_t(index.offsets.back()));
    // fill starts as each question's first slot and advances as products are written in.
    std::vector<int> fill(index.offsets.begin(), index.offsets.end() - 1);
    // Products are visited in catalogue order, so each question's list comes out ascending.
    for (size_t p = 0; p < perProduct.size(); ++p)
        for (int n : perProduct[p])
            index.items[size_t(fill[size_t(n)]++)] = int(p);
    return index;
}

std::span<const int> Catalogue::links(const LinkIndex& index, int question) {
    // The range check keeps offsets[question + 1] inside the vector.
    if (question < 1 || question > SurveyAnswers::QuestionCount)
        return {};
    const int* begin = index.items.data();
    return {begin + index.offsets[size_t(question)], begin + index.offsets[size_t(question) + 1]};
}

namespace {

// The columns of a product other than its links, VitID first.
const char* const kDetailColumns = "VitID, Vit, VitDesc, VitsperDay, NumberperDay, VitSugestions, TabSheetName, "
                                   "Alert, AlertText, Vegetarian, SupType, SupBotQuans, DefBotQuan, CRGInfo, "
                                   "UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS";

// A null stays distinct from 0.
std::optional<int> number(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

// Reads kDetailColumns starting at column first.
void readDetails(const QSqlQuery& q, int first, CatalogueProduct& p) {
    // The positions follow the order of kDetailColumns, so a new column needs both edits.
    p.VitID = q.value(first).toInt();
    p.Vit = q.value(first + 1).toString();
    p.VitDesc = q.value(first + 2).toString();
    p.VitsperDay = number(q.value(first + 3));
    p.NumberperDay = number(q.value(first + 4));
    p.VitSugestions = q.value(first + 5).toString();
    p.TabSheetName = q.value(first + 6).toString();
    p.Alert = number(q.value(first + 7));
    p.AlertText = q.value(first + 8).toString();
    p.Vegetarian = number(q.value(first + 9));
    p.SupType = number(q.value(first + 10));
    p.SupBotQuans = q.value(first + 11).toString();
    p.DefBotQuan = q.value(first + 12).toString();
    p.CRGInfo = q.value(first + 13).toString();
    p.UA = q.value(first + 14).toString();
    p.BF = q.value(first + 15).toString();
    p.TenAM = q.value(first + 16).toString();
    p.Lunch = q.value(first + 17).toString();
    p.ThreePM = q.value(first + 18).toString();
    p.Supper = q.value(first + 19).toString();
    p.SevenPM = q.value(first + 20).toString();
    p.BS = q.value(first + 21).toString();
}

} // namespace

std::shared_ptr<const Catalogue> Catalogue::load(Database& db) {
    // The links come first, so the details start at column 2.
    QSqlQuery q = db.exec(QStringLiteral("SELECT AnswerLink, AnswerLinkS, %1 FROM Vitamins ORDER BY VitID")
                              .arg(QLatin1String(kDetailColumns)));
    std::vector<CatalogueProduct> products;
    while (q.next()) {
        CatalogueProduct p;
        p.AnswerLink = q.value(0).toString();
        p.AnswerLinkS = q.value(1).toString();
        readDetails(q, 2, p);
        products.push_back(std::move(p));
    }
    return std::make_shared<const Catalogue>(std::move(products));
}

std::shared_ptr<const Catalogue> Catalogue::loadFor(Database& db, const SurveyAnswers& survey,
                                                    const QStringList& groups) {
    // Both statements must see the same catalogue: inside the caller's transaction they do,
    // otherwise they get one of their own (it only reads, so it ends with a commit).
    QSqlDatabase connection = db.connection();
    // transaction() returns false when it cannot start one, for example inside the caller's open
    // transaction. Then nothing is committed here. The guard commits on every exit, also when exec
    // throws.
    const bool ownTransaction = connection.transaction();
    const auto endTransaction = qScopeGuard([&] {
        if (ownTransaction)
            connection.commit();
    });
    std::vector<CatalogueProduct> products;
    LinkLists primary, secondary;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT VitID, AnswerLink, AnswerLinkS FROM Vitamins ORDER BY VitID"));
        while (q.next()) {
            CatalogueProduct p;
            p.VitID = q.value(0).toInt();
            p.AnswerLink = q.value(1).toString();
            p.AnswerLinkS = q.value(2).toString();
            // The lists are pushed in the same order as the products, so list p stays with product
            // p for buildIndex.
            primary.push_back(LinkedQuestions(p.AnswerLink));
            secondary.push_back(LinkedQuestions(p.AnswerLinkS));
            products.push_back(std::move(p));
        }
    }
    LinkIndex primaryIndex = buildIndex(primary);
    LinkIndex secondaryIndex = buildIndex(secondary);
    const std::vector<int> wanted = reachable(primaryIndex, secondaryIndex, int(products.size()), survey, groups);
    std::vector<char> complete(products.size(), 0);
    // With nothing reachable there is no second query, since an empty IN list is not valid SQL,
    // and every product stays incomplete.
    if (!wanted.empty()) {
        // The ids are numbers this routine read itself, written in as numbers: the one list
        // form both database engines take.
        QStringList ids;
        for (int p : wanted)
            ids << QString::number(products[size_t(p)].VitID);
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM Vitamins WHERE VitID IN (%2) ORDER BY VitID")
                                  .arg(QLatin1String(kDetailColumns), ids.join(u',')));
        // Both reads run in VitID order.
        size_t next = 0;
        // A merge of two ascending VitID sequences. A wanted product with no returned row is left
        // incomplete, so covers reports false for it.
        while (q.next() && next < wanted.size()) {
            const int id = q.value(0).toInt();
            while (next < wanted.size() && products[size_t(wanted[next])].VitID < id)
                ++next;
            if (next < wanted.size() && products[size_t(wanted[next])].VitID == id) {
                readDetails(q, 0, products[size_t(wanted[next])]);
                complete[size_t(wanted[next])] = 1;
            }
        }
    }
    // The four-argument constructor is private, which std::make_shared cannot reach, hence new.
    return std::shared_ptr<const Catalogue>(
        new Catalogue(std::move(products), std::move(primaryIndex), std::move(secondaryIndex), std::move(complete)));
}
