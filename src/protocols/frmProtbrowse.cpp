/*
 * Lists the stored protocols, lets the clinician narrow them with a search over name, search words
 * and comments, and hands back the chosen protocol, read again from the database, through
 * protocolChosen. The constructor builds the layout inside an error guard and schedules Datafire
 * on a deferred timer. Datafire, Search and Reset all pass their rows to fill(). fill() is the
 * only place that sets m_filled and enables OK and the grid. OK reads the chosen row again by its
 * ID before accepting.
 */
#include "protocols/frmProtbrowse.h"

#include "controls/ScreenKit.h"
#include "core/AppError.h"
#include "core/ErrorTrap.h"
#include "data/SearchText.h"
#include "protocols/ProtocolGrid.h"
#include "survey/DialogLook.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmProtbrowse");

} // namespace

frmProtbrowse::frmProtbrowse(Services& services, Database& db, QWidget* parent)
    : QDialog(parent), m_services(services), m_db(db), m_datagrid1(new QTableView), m_model(ProtocolGrid::model(this)),
      m_txtSearch(new QLineEdit),
      m_cmdSearch(
          ScreenKit::button(QStringLiteral("cmdSearch"), QStringLiteral("Search"),
                            QStringLiteral("Find protocols whose name, search words or comments hold the text"))),
      m_cmdReset(ScreenKit::button(QStringLiteral("cmdReset"), QStringLiteral("Reset"),
                                   QStringLiteral("Clear the search and list every protocol"))),
      m_cmdOK(ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("OK"))),
      m_cmdCancel(ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))) {
    setObjectName(kModule);
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Form_Load"), [&] {
        const QString title = QStringLiteral("Protocol Browse");
        setWindowTitle(title);
        DialogLook::noCloseBox(this);
        ProtocolGrid::setup(m_datagrid1, m_model);

        m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
        m_txtSearch->setAccessibleName(QStringLiteral("Protocol name or search words"));
        m_txtSearch->setMaxLength(SearchText::MaxLength);
        m_txtSearch->setPlaceholderText(QStringLiteral("Protocol name or search words"));
        m_txtSearch->setClearButtonEnabled(true);
        auto* search = new QHBoxLayout;
        search->addWidget(m_txtSearch, 1);
        search->addWidget(m_cmdSearch);
        search->addWidget(m_cmdReset);

        QVBoxLayout* body = ScreenKit::frame(this, ScreenKit::title(title));
        body->addWidget(m_datagrid1, 1);
        body->addLayout(search);
        body->addLayout(ScreenKit::buttonRow({m_cmdOK, m_cmdCancel}));
        resize(900, 560);

        // OK and the grid start disabled and stay that way until fill() lists at least one row.
        m_cmdOK->setEnabled(false);
        m_datagrid1->setEnabled(false);

        connect(m_cmdSearch, &QPushButton::clicked, this, &frmProtbrowse::cmdSearch_Click);
        ScreenKit::returnRuns(m_txtSearch, [this] { cmdSearch_Click(); });
        connect(m_cmdReset, &QPushButton::clicked, this, &frmProtbrowse::cmdReset_Click);
        connect(m_cmdOK, &QPushButton::clicked, this, &frmProtbrowse::cmdOK_Click);
        connect(m_cmdCancel, &QPushButton::clicked, this, &frmProtbrowse::cmdCancel_Click);
        // A double-click acts through OK only while OK is enabled, so it does nothing on an empty
        // list.
        connect(m_datagrid1, &QTableView::doubleClicked, this, [this] {
            if (m_cmdOK->isEnabled())
                cmdOK_Click();
        });
        // The timer is kept so that Datafire can stop it. A direct call to Datafire then cancels
        // the pending run.
        m_datafire = ScreenKit::deferredFill(this, QStringLiteral("Datafire"), [this] { Datafire(); });
    });
    ScreenKit::keyboard(this, m_cmdOK, m_cmdCancel);
}

void frmProtbrowse::Datafire() {
    // Stopping the timer first cancels a scheduled run. m_filled then keeps a late call from
    // replacing a list that Search or Reset already filled.
    if (m_datafire)
        m_datafire->stop();
    if (m_filled)
        return;
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Datafire"), [&] { fill(Protocols::All(m_db)); });
}

void frmProtbrowse::cmdSearch_Click() {
    // AlsoComments widens the search to the comments column. An empty box lists every protocol
    // instead of nothing.
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSearch_Click"),
                     [&] { fill(Protocols::Search(m_db, m_txtSearch->text(), ProtocolSearchScope::AlsoComments)); });
}

void frmProtbrowse::cmdReset_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdReset_Click"), [&] {
        m_txtSearch->clear();
        fill(Protocols::All(m_db));
    });
}

// No row is current after a list is loaded: OK waits for the clinician to choose one.
void frmProtbrowse::fill(const QList<ProtocolRow>& rows) {
    // m_rows keeps the same order as the grid rows, and rowCount() reports its size once m_filled
    // is set.
    m_rows = rows;
    m_filled = true;
    ProtocolGrid::show(m_model, rows);
    const bool any = !rows.isEmpty();
    m_cmdOK->setEnabled(any);
    m_datagrid1->setEnabled(any);
}

void frmProtbrowse::cmdOK_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdOK_Click"), [&] {
        // This uses the current index, not the selection. The grid setup highlights the current
        // row, so this is the row shown as chosen. With no current row, noCurrentRecord goes to
        // the guard.
        const QModelIndex current = m_datagrid1->currentIndex();
        if (!current.isValid())
            throw noCurrentRecord();
        // Read again: another workstation may have changed or removed it since the list was made.
        const std::optional<ProtocolRow> protocol = Protocols::Read(m_db, current.data(RowModel::IdRole).toInt());
        // A protocol removed since the list was made raises noCurrentRecord instead of handing
        // back stale data.
        if (!protocol)
            throw noCurrentRecord();
        // The dialog is accepted before the signal is emitted, so receivers see it already hidden
        // with an accepted result.
        accept();
        emit protocolChosen(*protocol);
    });
}

void frmProtbrowse::cmdCancel_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdCancel_Click"), [&] { reject(); });
}
