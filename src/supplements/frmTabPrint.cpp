/*
 * Builds the modal "TabSheet Viewer" as a list of the names that TabSheets::list returns for the
 * program folder, plus OK, View and Cancel buttons. The list is filled once, here, and is not
 * refreshed while the window is open. OK, View and activating an item all go through
 * requireSelection before handing the chosen name to TabSheets to print or show. Neither of them
 * closes the dialog, so only Cancel, or a reject, leaves it. Each handler runs inside
 * ErrorTrap::guard under this module's name and the handler's own name.
 */
#include "supplements/frmTabPrint.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "supplements/TabSheets.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmTabPrint");
}

frmTabPrint::frmTabPrint(Services& s, TabSheetOutput& out, QWidget* parent)
    : QDialog(parent), m_services(s), m_out(out), m_lstfilelisting(new QListWidget) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("TabSheet Viewer"));
    setModal(true);
    m_lstfilelisting->setObjectName(QStringLiteral("lstfilelisting"));
    m_lstfilelisting->setAccessibleName(QStringLiteral("Tab sheets"));
    m_lstfilelisting->addItems(TabSheets::list(s.ProgramFolder));
    auto* ok = ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), QStringLiteral("Print the tab sheet"));
    auto* view = ScreenKit::button(QStringLiteral("cmdView"), QStringLiteral("&View"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    ok->setDefault(true);
    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("TabSheet Viewer")));
    // The list is already filled at this point, so an empty folder shows the label above a list
    // that is still there but empty. The buttons stay enabled, and requireSelection answers any
    // press made with nothing to pick.
    if (m_lstfilelisting->count() == 0) {
        auto* none = new QLabel(QStringLiteral("There are no tab sheets in the Tabsheets folder."));
        none->setObjectName(QStringLiteral("lblEmpty"));
        layout->addWidget(none);
    }
    layout->addWidget(m_lstfilelisting, 1);
    layout->addLayout(ScreenKit::buttonRow({ok, view, cancel}));
    resize(420, 480);
    connect(ok, &QPushButton::clicked, this, &frmTabPrint::cmdOK_Click);
    connect(view, &QPushButton::clicked, this, &frmTabPrint::cmdView_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activating an item views it, just as View does, so it passes through the same selection
    // check.
    connect(m_lstfilelisting, &QListWidget::itemActivated, this, &frmTabPrint::cmdView_Click);
    ScreenKit::keyboard(this, ok, cancel);
}

bool frmTabPrint::requireSelection() {
    // A list can have a current item that is not selected, so both tests are needed; only a
    // highlighted current row counts as chosen.
    if (m_lstfilelisting->currentItem() && m_lstfilelisting->currentItem()->isSelected())
        return true;
    m_services.messages.show(QStringLiteral("TabSheet must be selected."), ErrorTrap::ProductTitle,
                             MsgIcon::Information);
    return false;
}

void frmTabPrint::cmdOK_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdOK_Click"), [&] {
        if (requireSelection())
            TabSheets::PrintPDF(m_services, m_out, {m_lstfilelisting->currentItem()->text()}, true, this);
    });
}

void frmTabPrint::cmdView_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdView_Click"), [&] {
        if (requireSelection())
            TabSheets::ShowPDF(m_services, m_out, m_lstfilelisting->currentItem()->text(), this);
    });
}
