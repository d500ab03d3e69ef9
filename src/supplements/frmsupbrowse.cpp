/*
 * The supplement browse dialog lists catalogue products in a grid, read through ReadCatalogueList
 * or SearchCatalogue. The list is narrowed by a vegetarian toggle, a product-line button that
 * cycles its caption, and a name search. The constructor only builds and wires the screen, with OK
 * and the grid disabled. The first list comes from Datafire, which runs once through the deferred
 * fill and is guarded by m_filled. fill is the single place where the grid, m_rows and the enabled
 * state of OK and the grid change, so m_rows always lines up with the model rows. The product
 * button's caption doubles as the current line: CycleProductFilter, cmdSearch_Click and
 * applyVegetarian all read or set it. OK reads the chosen product again by id, then either shows
 * its reference guide (WhatamI mode) or accepts and emits supplementChosen.
 */
#include "supplements/frmsupbrowse.h"

#include "controls/ScreenKit.h"
#include "core/AppError.h"
#include "core/CallerModes.h"
#include "core/ErrorTrap.h"
#include "data/Database.h"
#include "data/SearchText.h"
#include "survey/DialogLook.h"
#include "survey/frmWhatAmI.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmsupbrowse");

const QString kBothLines = QStringLiteral("CV/Phytora");
const QString kCorvaneOnly = QStringLiteral("CV Only");
const QString kPhytoraOnly = QStringLiteral("Phytora Only");

// Line code 0 or 1 gives that line's name. An empty optional or any other code compares unequal to
// both, so the grid cell is left blank.
QString lineText(const std::optional<int>& supType) {
    if (supType == 0)
        return QStringLiteral("Corvane");
    if (supType == 1)
        return QStringLiteral("Phytora");
    return {};
}

// Copies the catalogue fields into the reference guide data. Missing dose counts and a missing
// vegetarian flag become 0, and the eight time-of-day fields are carried across in order from UA
// to BS.
ReferenceGuideData guideData(const CatalogueProduct& p) {
    ReferenceGuideData d;
    d.name = p.Vit;
    d.description = p.VitDesc;
    d.pillsPerDose = p.VitsperDay.value_or(0);
    d.dosesPerDay = p.NumberperDay.value_or(0);
    d.instructions = p.VitSugestions;
    d.vegetarian = p.Vegetarian.value_or(0);
    d.clinicalNote = p.AlertText;
    d.referenceText = p.CRGInfo;
    d.bottleSizes = p.SupBotQuans;
    d.timesOfDay = {p.UA, p.BF, p.TenAM, p.Lunch, p.ThreePM, p.Supper, p.SevenPM, p.BS};
    return d;
}

} // namespace

// Captions are compared exactly, so only the two named captions move the cycle on; the last branch
// is both the third step and the restart. Only the both-lines list leaves the vegetarian toggle
// usable.
ProductFilterStep CycleProductFilter(const QString& caption) {
    if (caption == kBothLines)
        return {kPhytoraOnly, CatalogueList::Phytora, false};
    if (caption == kPhytoraOnly)
        return {kCorvaneOnly, CatalogueList::Corvane, false};
    return {kBothLines, CatalogueList::All, true};
}

frmsupbrowse::frmsupbrowse(Services& services, Database& db, QString callerMode, int patientVegetarian,
                           int productSelection, QWidget* parent)
    : QDialog(parent), m_services(services), m_db(db), m_callerMode(std::move(callerMode)),
      m_patientVegetarian(patientVegetarian), m_productSelection(productSelection),
      m_ISAniLabel1(ScreenKit::title(m_callerMode == CallerModes::WhatamI ? QStringLiteral("What Am I Search")
                                                                          : QStringLiteral("Supplement Browse"))),
      m_gridCaption(ScreenKit::gridCaption(QStringLiteral("Supplement Browse"), QStringLiteral("lblGridCaption"))),
      m_datagrid1(new QTableView), m_model(new RowModel({QStringLiteral("Supplement"), QStringLiteral("Description"),
                                                         QStringLiteral("Product Line"), QStringLiteral("Vegetarian")},
                                                        this)),
      m_txtSearch(new QLineEdit),
      m_cmdSearch(ScreenKit::button(QStringLiteral("cmdSearch"), QStringLiteral("Search"),
                                    QStringLiteral("Find supplements whose name holds the text"))),
      m_cmdReset(ScreenKit::button(QStringLiteral("cmdReset"), QStringLiteral("Reset"),
                                   QStringLiteral("Clear the search and list every supplement"))),
      m_cmdVeg(ScreenKit::button(QStringLiteral("cmdVeg"), QStringLiteral("Vegetarian Only"))),
      m_cmdProdSelect(ScreenKit::button(QStringLiteral("cmdProdSelect"), kBothLines,
                                        QStringLiteral("Product line listed; click for the next"))),
      m_cmdWhatamI(ScreenKit::button(QStringLiteral("cmdWhatamI"), QStringLiteral("What am I"),
                                     QStringLiteral("Reference guide of the supplement chosen"))),
      m_cmdOK(ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("OK"))),
      m_cmdCancel(ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))) {
    setObjectName(kModule);
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Form_Load"), [&] {
        setWindowTitle(m_ISAniLabel1->text());
        DialogLook::noCloseBox(this);

        ScreenKit::setupGrid(m_datagrid1, QStringLiteral("datagrid1"));
        m_datagrid1->setAccessibleName(QStringLiteral("Supplements"));
        m_datagrid1->setModel(m_model);
        m_datagrid1->setWordWrap(false);
        QHeaderView* header = m_datagrid1->horizontalHeader();
        header->setSectionResizeMode(ColName, QHeaderView::Interactive);
        header->setSectionResizeMode(ColDescription, QHeaderView::Stretch);
        header->setSectionResizeMode(ColLine, QHeaderView::Fixed);
        header->setSectionResizeMode(ColVegetarian, QHeaderView::Fixed);
        m_datagrid1->setColumnWidth(ColName, 240);
        m_datagrid1->setColumnWidth(ColLine, 110);
        m_datagrid1->setColumnWidth(ColVegetarian, 100);

        m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
        m_txtSearch->setAccessibleName(QStringLiteral("Supplement name"));
        m_txtSearch->setMaxLength(SearchText::MaxLength);
        m_txtSearch->setPlaceholderText(QStringLiteral("Supplement name"));
        m_txtSearch->setClearButtonEnabled(true);
        m_cmdVeg->setCheckable(true);
        m_cmdVeg->setProperty("filterToggle", true);
        // Room for the longest caption, so the row keeps still as the caption changes.
        m_cmdProdSelect->setMinimumWidth(m_cmdProdSelect->fontMetrics().horizontalAdvance(kPhytoraOnly) + 40);

        auto* search = new QHBoxLayout;
        search->addWidget(m_txtSearch, 1);
        search->addWidget(m_cmdSearch);
        search->addWidget(m_cmdReset);
        search->addSpacing(24);
        search->addWidget(m_cmdVeg);
        search->addWidget(m_cmdProdSelect);

        QHBoxLayout* buttons = ScreenKit::buttonRow({m_cmdOK, m_cmdCancel});
        buttons->insertWidget(0, m_cmdWhatamI);

        auto* list = new QVBoxLayout;
        list->setSpacing(0);
        list->addWidget(m_gridCaption);
        list->addWidget(m_datagrid1, 1);

        QVBoxLayout* body = ScreenKit::frame(this, m_ISAniLabel1);
        body->addLayout(list, 1);
        body->addLayout(search);
        body->addLayout(buttons);
        resize(900, 600);

        // In WhatamI mode OK itself shows the guide, so the separate guide button would do the
        // same thing and is hidden.
        if (m_callerMode == CallerModes::WhatamI)
            m_cmdWhatamI->hide();
        // OK and the grid stay disabled until fill has rows, so nothing can be chosen before the
        // first list or from an empty one.
        m_cmdOK->setEnabled(false);
        m_datagrid1->setEnabled(false);

        connect(m_cmdSearch, &QPushButton::clicked, this, &frmsupbrowse::cmdSearch_Click);
        ScreenKit::returnRuns(m_txtSearch, [this] { cmdSearch_Click(); });
        connect(m_cmdReset, &QPushButton::clicked, this, &frmsupbrowse::cmdReset_Click);
        // clicked, not toggled: the screen sets the toggle itself without running a list.
        connect(m_cmdVeg, &QPushButton::clicked, this, &frmsupbrowse::cmdVeg_Click);
        connect(m_cmdProdSelect, &QPushButton::clicked, this, &frmsupbrowse::cmdProdSelect_Click);
        connect(m_cmdWhatamI, &QPushButton::clicked, this, &frmsupbrowse::cmdWhatamI_Click);
        connect(m_cmdOK, &QPushButton::clicked, this, &frmsupbrowse::cmdOK_Click);
        connect(m_cmdCancel, &QPushButton::clicked, this, &frmsupbrowse::cmdCancel_Click);
        // A double-click acts only when OK is enabled, so it does nothing on an empty list.
        connect(m_datagrid1, &QTableView::doubleClicked, this, [this] {
            if (m_cmdOK->isEnabled())
                cmdOK_Click();
        });
        // The product button's caption is read back to know the line listed.
        ScreenKit::setCaptionChanges(m_cmdProdSelect);
        ScreenKit::keyboard(this, m_cmdOK, m_cmdCancel);
        // The timer returned here is kept so that Datafire can stop it when Datafire is called
        // directly before the timer fires.
        m_datafire = ScreenKit::deferredFill(this, QStringLiteral("Datafire"), [this] { Datafire(); });
    });
}

void frmsupbrowse::Datafire() {
    // Stopping the pending timer keeps a direct call and the timed call from both running.
    // m_filled is set by fill, so a search or reset made before the timer fires also counts as the
    // first fill, and Datafire then leaves that list in place.
    if (m_datafire)
        m_datafire->stop();
    if (m_filled)
        return;
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Datafire"), [&] {
        // The toggle mirrors the patient's flag: only 1 means vegetarian, and any other value
        // starts with the non-vegetarian list.
        m_cmdVeg->setChecked(m_patientVegetarian == 1);
        applyVegetarian(m_patientVegetarian == 1);
    });
}

// The checked state after the click decides the list. For a single-line practice, unchecking the
// toggle ends with it disabled, because applyVegetarian disables it on that path.
void frmsupbrowse::cmdVeg_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdVeg_Click"),
                     [&] { applyVegetarian(m_cmdVeg->isChecked()); });
}

// The practice's product line decides, not the caption the button shows now.
void frmsupbrowse::applyVegetarian(bool vegetarianOnly) {
    // productSelection 1 or 2 picks one line; 0 or any other value means both, and then the
    // caption is left as it stands. The caption is set before listing because searches and the
    // product button read it back.
    const bool corvane = m_productSelection == 1;
    const bool phytora = m_productSelection == 2;
    if (corvane)
        m_cmdProdSelect->setText(kCorvaneOnly);
    else if (phytora)
        m_cmdProdSelect->setText(kPhytoraOnly);
    // For example, productSelection 2 with a vegetarian patient lists VegetarianPhytora, with the
    // caption "Phytora Only" and the toggle checked and still enabled.
    if (vegetarianOnly) {
        showList(corvane   ? CatalogueList::VegetarianCorvane
                 : phytora ? CatalogueList::VegetarianPhytora
                           : CatalogueList::Vegetarian);
        return;
    }
    // The one line's whole list: the toggle stays off until the product button changes the line.
    if (corvane || phytora)
        m_cmdVeg->setEnabled(false);
    // Without the vegetarian filter the list is the line's own list by name, or All when the
    // practice uses both lines.
    showList(corvane ? CatalogueList::CorvaneByName : phytora ? CatalogueList::PhytoraByName : CatalogueList::All);
}

void frmsupbrowse::cmdProdSelect_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdProdSelect_Click"), [&] {
        // The caption gives the state now. For example, "CV Only" leads to "CV/Phytora" with the
        // All list and the toggle enabled again. The toggle is unchecked on every step, so a
        // vegetarian filter never carries over into the next line.
        const ProductFilterStep next = CycleProductFilter(m_cmdProdSelect->text());
        m_cmdVeg->setChecked(false);
        m_cmdVeg->setEnabled(next.vegetarianEnabled);
        m_cmdProdSelect->setText(next.caption);
        showList(next.list);
    });
}

void frmsupbrowse::cmdSearch_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSearch_Click"), [&] {
        const QString caption = m_cmdProdSelect->text();
        // A checked toggle picks the Vegetarian scope whatever the caption says. Otherwise the
        // caption picks the line, and "CV/Phytora" or any other caption searches every product.
        // The search text is limited to SearchText::MaxLength by the box itself.
        const CatalogueSearchScope scope = m_cmdVeg->isChecked()     ? CatalogueSearchScope::Vegetarian
                                           : caption == kCorvaneOnly ? CatalogueSearchScope::Corvane
                                           : caption == kPhytoraOnly ? CatalogueSearchScope::Phytora
                                                                     : CatalogueSearchScope::Any;
        fill(SearchCatalogue(m_db, scope, m_txtSearch->text()));
    });
}

void frmsupbrowse::cmdReset_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdReset_Click"), [&] {
        m_cmdVeg->setChecked(false);
        m_txtSearch->clear();
        // Reset always goes back to every product, but leaves the caption and the toggle's enabled
        // state as they were.
        showList(CatalogueList::All);
    });
}

void frmsupbrowse::showList(CatalogueList list) {
    fill(ReadCatalogueList(m_db, list));
}

void frmsupbrowse::fill(const QList<CatalogueProduct>& rows) {
    // m_rows holds the full products in grid order, and currentRow indexes it by the grid's
    // current row.
    m_rows = rows;
    m_filled = true;
    QList<RowModel::Row> shown;
    shown.reserve(rows.size());
    for (const CatalogueProduct& p : rows)
        shown.append(
            {p.VitID, {p.Vit, p.VitDesc, lineText(p.SupType), p.Vegetarian == 1 ? QStringLiteral("Yes") : QString()}});
    m_model->setRows(std::move(shown));
    // An empty result disables OK and the grid, so a leftover current index cannot be chosen. Any
    // other result makes the first row current.
    const bool any = !rows.isEmpty();
    m_cmdOK->setEnabled(any);
    m_datagrid1->setEnabled(any);
    if (any)
        m_datagrid1->setCurrentIndex(m_model->index(0, ColName));
}

const CatalogueProduct& frmsupbrowse::currentRow() const {
    const QModelIndex current = m_datagrid1->currentIndex();
    // An invalid index, or a row past the end of m_rows, is reported as having no current record.
    if (!current.isValid() || current.row() >= m_rows.size())
        throw noCurrentRecord();
    return m_rows[current.row()];
}

void frmsupbrowse::showGuide(const CatalogueProduct& product) {
    ShowReferenceGuide(m_services, this, guideData(product));
}

void frmsupbrowse::cmdWhatamI_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdWhatamI_Click"), [&] { showGuide(currentRow()); });
}

void frmsupbrowse::cmdOK_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdOK_Click"), [&] {
        // The row on screen now, read again: another workstation may have changed or removed it.
        const QModelIndex current = m_datagrid1->currentIndex();
        if (!current.isValid())
            throw noCurrentRecord();
        // The product is read again from the database by id, not taken from m_rows. If it has gone
        // since the list was made, the no-current-record error is thrown and the dialog stays
        // open.
        const std::optional<CatalogueProduct> product = ReadCatalogueRow(m_db, current.data(RowModel::IdRole).toInt());
        if (!product)
            throw noCurrentRecord();
        // In WhatamI mode OK shows the freshly read product's guide and keeps the dialog open for
        // another look.
        if (m_callerMode == CallerModes::WhatamI) {
            showGuide(*product);
            return;
        }
        // The dialog is accepted and hidden before the signal, so receivers of supplementChosen
        // see it already closed. The product is a local value that lives until after the emit.
        accept();
        emit supplementChosen(*product);
    });
}

void frmsupbrowse::cmdCancel_Click() {
    // Cancel only rejects and emits no signal, so the opener learns of it from the dialog result
    // alone.
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdCancel_Click"), [&] { reject(); });
}
