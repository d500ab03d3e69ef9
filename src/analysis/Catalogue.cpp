#include "analysis/Catalogue.h"

#include "data/Database.h"
#include "survey/SurveyAnswers.h"

#include <algorithm>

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
        if (len >= 1 && len <= 3 && text[bar + 1] != u'0') {
            int n = 0;
            bool digits = true;
            for (qsizetype i = bar + 1; i < next && digits; ++i) {
                digits = text[i] >= u'0' && text[i] <= u'9';
                n = n * 10 + (text[i].unicode() - u'0');
            }
            if (digits && n <= SurveyAnswers::QuestionCount &&
                std::find(questions.begin(), questions.end(), n) == questions.end())
                questions.push_back(n);
        }
        bar = next;
    }
    return questions;
}

Catalogue::Catalogue(std::vector<CatalogueProduct> products) {
    m_products.reserve(products.size());
    std::vector<std::vector<int>> primary, secondary;
    primary.reserve(products.size());
    secondary.reserve(products.size());
    for (CatalogueProduct& p : products) {
        primary.push_back(LinkedQuestions(p.AnswerLink));
        secondary.push_back(LinkedQuestions(p.AnswerLinkS));
        m_products.push_back(std::make_shared<const CatalogueProduct>(std::move(p)));
    }
    m_primary = buildIndex(primary);
    m_secondary = buildIndex(secondary);
}

Catalogue::LinkIndex Catalogue::buildIndex(const std::vector<std::vector<int>>& perProduct) {
    constexpr int slotCount = SurveyAnswers::QuestionCount + 2;
    LinkIndex index;
    index.offsets.assign(slotCount, 0);
    for (const auto& questions : perProduct)
        for (int n : questions)
            ++index.offsets[size_t(n) + 1];
    for (int n = 1; n < slotCount; ++n)
        index.offsets[n] += index.offsets[n - 1];
    index.items.resize(size_t(index.offsets.back()));
    std::vector<int> fill(index.offsets.begin(), index.offsets.end() - 1);
    // Products are visited in catalogue order, so each question's list comes out ascending.
    for (size_t p = 0; p < perProduct.size(); ++p)
        for (int n : perProduct[p])
            index.items[size_t(fill[size_t(n)]++)] = int(p);
    return index;
}

std::span<const int> Catalogue::links(const LinkIndex& index, int question) {
    if (question < 1 || question > SurveyAnswers::QuestionCount)
        return {};
    const int* begin = index.items.data();
    return {begin + index.offsets[size_t(question)], begin + index.offsets[size_t(question) + 1]};
}

std::shared_ptr<const Catalogue> Catalogue::load(Database& db) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT VitID, Vit, VitDesc, AnswerLink, AnswerLinkS, VitsperDay, NumberperDay, VitSugestions, "
                       "TabSheetName, Alert, AlertText, Vegetarian, SupType, SupBotQuans, DefBotQuan, CRGInfo, "
                       "UA, BF, TenAM, Lunch, ThreePM, Supper, SevenPM, BS FROM Vitamins ORDER BY VitID"));
    std::vector<CatalogueProduct> products;
    while (q.next()) {
        CatalogueProduct p;
        p.VitID = q.value(0).toInt();
        p.Vit = q.value(1).toString();
        p.VitDesc = q.value(2).toString();
        p.AnswerLink = q.value(3).toString();
        p.AnswerLinkS = q.value(4).toString();
        p.VitsperDay = q.value(5).toInt();
        p.NumberperDay = q.value(6).toInt();
        p.VitSugestions = q.value(7).toString();
        p.TabSheetName = q.value(8).toString();
        p.Alert = q.value(9).toInt();
        p.AlertText = q.value(10).toString();
        p.Vegetarian = q.value(11).toInt();
        const QVariant supType = q.value(12);
        p.SupType = supType.isNull() ? -1 : supType.toInt();
        p.SupBotQuans = q.value(13).toString();
        p.DefBotQuan = q.value(14).toString();
        p.CRGInfo = q.value(15).toString();
        p.UA = q.value(16).toString();
        p.BF = q.value(17).toString();
        p.TenAM = q.value(18).toString();
        p.Lunch = q.value(19).toString();
        p.ThreePM = q.value(20).toString();
        p.Supper = q.value(21).toString();
        p.SevenPM = q.value(22).toString();
        p.BS = q.value(23).toString();
        products.push_back(std::move(p));
    }
    return std::make_shared<const Catalogue>(std::move(products));
}
