/*
 * Two modal dialogs for the clinic's custom articles. frmMaintainDocs adds, edits and deletes an
 * article by name. frmdocbrowse lists the articles that match a search so one can be picked. The
 * maintain dialog moves between an idle state and an entry state, which cmdAdd_Click or
 * takeArticle sets up, and m_undo records which state it is in so Cancel knows whether to clear or
 * close. Find Document opens the browse dialog, whose articleChosen signal calls takeArticle
 * before the browse dialog accepts. Handlers that touch the database run inside ErrorTrap::guard,
 * each under its module name and its own handler name.
 */
#include "reports/frmMaintainDocs.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "data/Database.h"
#include "data/SearchText.h"
#include "reports/DocumentEngine.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Object name of the maintain dialog, and the module name its handlers pass to ErrorTrap::guard.
const QString kModule = QStringLiteral("frmMaintainDocs");
// The same for the browse dialog, so its errors are filed under a different module.
const QString kBrowseModule = QStringLiteral("frmdocbrowse");
} // namespace

// Builds the form and connects every button. It ends in the idle state with focus on Add, so at
// first only Add and Find Document work.
frmMaintainDocs::frmMaintainDocs(Services& s, Database& db, DocumentEngine& documents, QWidget* parent)
    : QDialog(parent), m_services(s), m_db(db), m_documents(documents), m_txtName(new QLineEdit),
      m_txtDesc(new QLineEdit), m_cmdAdd(ScreenKit::button(QStringLiteral("cmdAdd"), QStringLiteral("&Add"))),
      m_cmdEdit(ScreenKit::button(QStringLiteral("cmdEdit"), QStringLiteral("&Edit"))),
      m_cmdDelete(ScreenKit::button(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"))),
      m_cmdSave(ScreenKit::button(QStringLiteral("cmdSave"), QStringLiteral("&Save"))),
      m_cmdCancel(ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))),
      m_cmddocbrowse(ScreenKit::button(QStringLiteral("cmddocbrowse"), QStringLiteral("&Find Document"))) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Maintain Custom Articles"));
    setModal(true);
    m_txtName->setObjectName(QStringLiteral("txtName"));
    m_txtName->setMaxLength(CustomArticles::MaxNameLength);
    m_txtDesc->setObjectName(QStringLiteral("txtDesc"));
    m_txtDesc->setMaxLength(50);
    ScreenKit::setCaptionChanges(m_cmdCancel);
    m_cmddocbrowse->setMinimumWidth(m_cmddocbrowse->sizeHint().width() + 16);

    auto* nameLabel = new QLabel(QStringLiteral("Article/Document &Name"));
    nameLabel->setBuddy(m_txtName);
    auto* descLabel = new QLabel(QStringLiteral("Article/Document Descri&ption"));
    descLabel->setBuddy(m_txtDesc);
    auto* fields = new QGridLayout;
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_txtName, 1, 0);
    fields->addWidget(m_cmddocbrowse, 1, 1);
    fields->addWidget(descLabel, 2, 0);
    fields->addWidget(m_txtDesc, 3, 0, 1, 2);
    fields->setColumnStretch(0, 1);

    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Maintain Custom Articles")));
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(ScreenKit::buttonRow({m_cmdAdd, m_cmdEdit, m_cmdDelete, m_cmdSave, m_cmdCancel}));
    setMinimumWidth(560);

    // The name is the document's file name, kept in lower case.
    connect(m_txtName, &QLineEdit::editingFinished, this, [this] { m_txtName->setText(m_txtName->text().toLower()); });
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmMaintainDocs::cmdAdd_Click);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmMaintainDocs::cmdSave_Click);
    connect(m_cmdEdit, &QPushButton::clicked, this, &frmMaintainDocs::cmdEdit_Click);
    connect(m_cmdDelete, &QPushButton::clicked, this, &frmMaintainDocs::cmdDelete_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmMaintainDocs::cmdCancel_Click);
    // The browse dialog lives on the stack for this click only. exec blocks until it closes, and
    // articleChosen is emitted before accept, so takeArticle runs while the browse dialog still
    // exists. The connection ends with that dialog.
    connect(m_cmddocbrowse, &QPushButton::clicked, this, [this] {
        ErrorTrap::guard(m_services, kModule, QStringLiteral("cmddocbrowse_Click"), [&] {
            frmdocbrowse browse(m_services, m_db, this);
            connect(&browse, &frmdocbrowse::articleChosen, this, &frmMaintainDocs::takeArticle);
            browse.exec();
        });
    });
    ScreenKit::keyboard(this, nullptr, m_cmdCancel);
    idle();
    m_cmdAdd->setFocus();
}

// Nothing being typed: both boxes closed, only Add and Find Document to press.
void frmMaintainDocs::idle() {
    m_txtName->setEnabled(false);
    m_txtDesc->setEnabled(false);
    m_cmdAdd->setEnabled(true);
    m_cmddocbrowse->setEnabled(true);
    m_cmdEdit->setEnabled(false);
    m_cmdDelete->setEnabled(false);
    m_cmdSave->setEnabled(false);
    m_cmdCancel->setText(QStringLiteral("Cancel"));
    // With m_undo false, the next Cancel closes the whole dialog instead of clearing the boxes.
    m_undo = false;
}

// Fills the boxes but leaves them disabled, since Find Document is enabled only in the idle state.
// The chosen article can therefore be edited or deleted but not renamed. Add stays off until Undo
// resets the form.
void frmMaintainDocs::takeArticle(const CustomArticles::Article& article) {
    m_txtName->setText(article.name);
    m_txtDesc->setText(article.description);
    m_cmdAdd->setEnabled(false);
    m_cmdEdit->setEnabled(true);
    m_cmdDelete->setEnabled(true);
    m_cmdCancel->setText(QStringLiteral("Undo"));
    m_undo = true;
}

// Entry state: empty boxes open for typing, with only Save and Undo usable. Find Document is
// turned off so that a browse pick cannot overwrite a half-typed entry.
void frmMaintainDocs::cmdAdd_Click() {
    m_txtName->clear();
    m_txtDesc->clear();
    m_cmdEdit->setEnabled(false);
    m_cmddocbrowse->setEnabled(false);
    m_cmdDelete->setEnabled(false);
    m_cmdAdd->setEnabled(false);
    m_cmdSave->setEnabled(true);
    m_cmdCancel->setText(QStringLiteral("Undo"));
    m_undo = true;
    m_txtName->setEnabled(true);
    m_txtDesc->setEnabled(true);
    m_txtName->setFocus();
}

// Validates and stores a new article. A rejected name keeps the entry state open with focus on the
// name box, so the user can correct it and save again.
void frmMaintainDocs::cmdSave_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSave_Click"), [&] {
        // Lowered again here, so the check, the duplicate test and the stored row all use the same
        // lower-case name, whichever way the click was reached.
        const QString name = m_txtName->text().toLower();
        m_txtName->setText(name);
        // Refused before any file or row is made.
        if (const std::optional<QString> problem = CustomArticles::nameProblem(name)) {
            m_services.messages.show(*problem, ErrorTrap::ProductTitle, MsgIcon::Information);
            m_txtName->setFocus();
            return;
        }
        // Duplicate names are refused. The name doubles as the document's file name, so two
        // articles cannot share it.
        if (CustomArticles::exists(m_db, name)) {
            m_services.messages.show(QStringLiteral("Article or Document ") + name +
                                         QStringLiteral(" already exists, please select a differant name."),
                                     ErrorTrap::ProductTitle);
            m_txtName->setFocus();
            return;
        }
        // Read before idle(), which closes the boxes but keeps their text. That is why Edit,
        // re-enabled just after, opens the article that was just saved.
        const QString description = m_txtDesc->text();
        idle();
        m_cmdEdit->setEnabled(true);
        m_cmdAdd->setFocus();
        // The row is added only through this callback, so whether and when it is written is left
        // to CreateNewEd. name and description are locals captured by reference, and they stay
        // alive for the whole call.
        CreateNewEd(m_services, m_documents, name, [&] { CustomArticles::addRow(m_db, name, description); });
    });
}

// Opens the document named in the name box for editing. The form returns to idle with Edit still
// available, so the same article can be reopened, but Delete is turned off.
void frmMaintainDocs::cmdEdit_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdEdit_Click"), [&] {
        idle();
        m_cmdEdit->setEnabled(true);
        EditCustomDoc(m_services, m_documents, m_txtName->text());
    });
}

// Deletes the article named in the box. A name with no stored row throws noCurrentRecord inside
// the guard. Answering No leaves the form exactly as it was.
void frmMaintainDocs::cmdDelete_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdDelete_Click"), [&] {
        const QString name = m_txtName->text();
        if (!CustomArticles::exists(m_db, name))
            throw noCurrentRecord();
        if (!m_services.messages.askYesNo(QStringLiteral("Are you sure you want to delete the document titled '") +
                                              name + QStringLiteral("'?"),
                                          ErrorTrap::ProductTitle, MsgIcon::Question))
            return;
        // The data folder is passed along with the name, and the boxes are cleared only after the
        // removal returns.
        CustomArticles::remove(m_db, m_services.DataFolder, name);
        m_txtName->clear();
        m_txtDesc->clear();
        idle();
    });
}

// One button with two meanings, chosen by m_undo. In the idle state it closes the dialog. During
// an entry or a chosen article it throws the text away and goes back to idle.
void frmMaintainDocs::cmdCancel_Click() {
    if (!m_undo) {
        reject();
        return;
    }
    m_txtName->clear();
    m_txtDesc->clear();
    idle();
    m_cmdAdd->setFocus();
}

// The list is not filled here. ScreenKit::deferredFill runs cmdReset_Click later, under the timer
// name tmrFill. Return in the search box runs a search, and a double-click on the grid acts as OK.
frmdocbrowse::frmdocbrowse(Services& s, Database& db, QWidget* parent)
    : QDialog(parent), m_services(s), m_db(db), m_txtSearch(new QLineEdit), m_grid(new QTableView),
      m_model(new RowModel({QStringLiteral("Article/Document Name"), QStringLiteral("Description")}, this)),
      m_cmdOK(ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("OK"))) {
    setObjectName(kBrowseModule);
    setWindowTitle(QStringLiteral("Document Browse"));
    setModal(true);
    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_txtSearch->setMaxLength(SearchText::MaxLength);
    ScreenKit::setupGrid(m_grid, QStringLiteral("DataGrid1"));
    m_txtSearch->setAccessibleName(QStringLiteral("Article name"));
    m_grid->setAccessibleName(QStringLiteral("Articles"));
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 260);
    auto* search = ScreenKit::button(QStringLiteral("cmdSearch"), QStringLiteral("&Search"));
    auto* reset = ScreenKit::button(QStringLiteral("cmdReset"), QStringLiteral("&Reset"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));

    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Document Browse")));
    layout->addWidget(m_grid, 1);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_txtSearch, 1);
    searchRow->addWidget(search);
    searchRow->addWidget(reset);
    layout->addLayout(searchRow);
    layout->addLayout(ScreenKit::buttonRow({m_cmdOK, cancel}));
    resize(560, 420);

    ScreenKit::returnRuns(m_txtSearch, [this] { cmdSearch_Click(); });
    connect(search, &QPushButton::clicked, this, &frmdocbrowse::cmdSearch_Click);
    connect(reset, &QPushButton::clicked, this, &frmdocbrowse::cmdReset_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmdocbrowse::cmdOK_Click);
    connect(m_grid, &QTableView::doubleClicked, this, &frmdocbrowse::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKit::keyboard(this, m_cmdOK, cancel);
    ScreenKit::deferredFill(this, QStringLiteral("tmrFill"), [this] { cmdReset_Click(); });
}

// m_shown is kept in the same order as the model rows, so a grid row number indexes straight into
// it. With no results the grid and OK are disabled. Otherwise the first row is selected, so OK has
// a pick at once.
void frmdocbrowse::showArticles(const QList<CustomArticles::Article>& articles) {
    m_shown = articles;
    QList<RowModel::Row> rows;
    for (const CustomArticles::Article& a : articles)
        rows.append({0, {a.name, a.description}});
    m_model->setRows(rows);
    const bool any = !articles.isEmpty();
    m_grid->setEnabled(any);
    m_cmdOK->setEnabled(any);
    if (any)
        m_grid->selectRow(0);
}

// The search box's text goes unchanged to CustomArticles::search, and the grid is refilled with
// whatever comes back.
void frmdocbrowse::cmdSearch_Click() {
    ErrorTrap::guard(m_services, kBrowseModule, QStringLiteral("cmdSearch_Click"),
                     [&] { showArticles(CustomArticles::search(m_db, m_txtSearch->text())); });
}

// Clears the search box and searches with empty text. The deferred opening fill uses this same
// call.
void frmdocbrowse::cmdReset_Click() {
    ErrorTrap::guard(m_services, kBrowseModule, QStringLiteral("cmdReset_Click"), [&] {
        m_txtSearch->clear();
        showArticles(CustomArticles::search(m_db, QString()));
    });
}

// currentIndex().row() is -1 when nothing is current, and the bounds check also guards a grid that
// is out of step with m_shown. For example, with three articles shown and row 2 current,
// m_shown[2] is emitted. Emitting before accept lets the receiver act while this dialog still
// exists.
void frmdocbrowse::cmdOK_Click() {
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_shown.size())
        return;
    emit articleChosen(m_shown[row]);
    accept();
}
