#pragma once

#include "analysis/Catalogue.h"

#include <QList>
#include <memory>

// One row of the tally (the _surveytmp table): the catalogue row as it was read when
// tallied, and its count. A row of the AnswerLink tally has TmpCount > 0 and TmpCountS 0;
// a row of the AnswerLinkS tally the other way round.
struct TallyRow {
    std::shared_ptr<const CatalogueProduct> product;
    int TmpCount = 0;
    int TmpCountS = 0;
    // FoldedNameHash of the name when the tally knew it; 0 means work it out.
    quint32 nameHash = 0;

    const CatalogueProduct* operator->() const { return product.get(); }
};

using TallyRows = QList<TallyRow>;
