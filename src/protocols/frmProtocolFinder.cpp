/*
 * Finds protocols by symptom text and collects them, working in one of two caller modes held in a
 * shared context. In Protocol mode, Add appends the current row's name and supplements to the
 * shared ProtocolState selection, up to MaxSelectedProtocols, and Print asks for the report
 * through a signal. In Survey mode, Add writes the supplements into the survey's current complaint
 * line and closes the dialog. Searches go through fill(), which replaces the listed rows and
 * clears the detail boxes. updateButtons() recomputes which buttons are enabled after each change
 * to the rows or the collection.
 */
#include "protocols/frmProtocolFinder.h"

#include "controls/ScreenKit.h"
#include "core/AppError.h"
#include "core/CallerModes.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "data/SearchText.h"
#include "protocols/ProtocolGrid.h"
#include "protocols/ProtocolState.h"
#include "supplements/frmWarning.h"
#include "survey/DialogLook.h"
#include "survey/SurveyState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmProtocolFinder");

// Read-only boxes for the details of the current row. The scroll bar stays visible even when the
// text fits.
QPlainTextEdit* textArea(const QString& name) {
    auto* box = new QPlainTextEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DialogLook::greyAlways(box);
    return box;
}

// A caption above the box it names.
QVBoxLayout* captioned(const QString& caption, QWidget* box) {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* label = new QLabel(caption);
    label->setBuddy(box);
    column->addWidget(label);
    column->addWidget(box, 1);
    return column;
}

} // namespace

// m_surveyMode is fixed once here from the caller mode. Protocol mode, by contrast, is tested
// through m_context.callerMode at each Add.
frmProtocolFinder::frmProtocolFinder(ProtocolFinderContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_surveyMode(m_context.callerMode == CallerModes::Survey),
      m_txtSearch(new QLineEdit),
      m_cmdSearch(ScreenKit::button(QStringLiteral("cmdSearch"), QStringLiteral("Click to Search"),
                                    QStringLiteral("Search protocols"))),
      m_datagrid1(new QTableView), m_model(ProtocolGrid::model(this)),
      m_txtProtInf(textArea(QStringLiteral("txtProtInf"))),
      m_txtAddComments(textArea(QStringLiteral("txtAddComments"))), m_lstSelectedProtocols(new QListWidget),
      m_cmdAdd(
          ScreenKit::button(QStringLiteral("cmdAdd"), QStringLiteral("Add"), QStringLiteral("Add Selected Protocol"))),
      m_cmdRemove(ScreenKit::button(QStringLiteral("cmdRemove"), QStringLiteral("Remove"),
                                    QStringLiteral("Remove protocol from list"))),
      m_cmdRemAll(
          ScreenKit::button(QStringLiteral("cmdRemAll"), QStringLiteral("Remove All"), QStringLiteral("Clear List"))),
      m_cmdPrint(ScreenKit::button(QStringLiteral("cmdPrint"), QStringLiteral("Print Report"),
                                   QStringLiteral("Print protocol report"))),
      m_cmdCancel(
          ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Close"), QStringLiteral("Close Form"))) {
    setObjectName(kModule);
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("Form_Load"), [&] {
        const QString title = QStringLiteral("Pellora Protocol Finder");
        setWindowTitle(title);
        DialogLook::noCloseBox(this);
        setModal(true);

        ProtocolGrid::setup(m_datagrid1, m_model);

        m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
        m_txtSearch->setMaxLength(SearchText::MaxLength);
        m_txtSearch->setPlaceholderText(QStringLiteral("A symptom, e.g. sleep or joint pain"));
        m_txtSearch->setClearButtonEnabled(true);
        m_lstSelectedProtocols->setObjectName(QStringLiteral("lstSelectedProtocols"));
        m_lstSelectedProtocols->setAccessibleName(QStringLiteral("Selected Protocols"));
        m_lstSelectedProtocols->setSelectionMode(QAbstractItemView::SingleSelection);

        auto* search = new QHBoxLayout;
        auto* searchLabel = new QLabel(QStringLiteral("Enter Search String"));
        searchLabel->setBuddy(m_txtSearch);
        search->addWidget(searchLabel);
        search->addWidget(m_txtSearch, 1);
        search->addWidget(m_cmdSearch);

        auto* texts = new QVBoxLayout;
        texts->addLayout(
            captioned(QStringLiteral("Supplements (Products with an * are Phytora products)"), m_txtProtInf), 3);
        texts->addLayout(captioned(QStringLiteral("Additional Comments"), m_txtAddComments), 2);

        auto* listButtons = new QGridLayout;
        listButtons->addWidget(m_cmdAdd, 0, 0);
        listButtons->addWidget(m_cmdRemove, 0, 1);
        listButtons->addWidget(m_cmdRemAll, 1, 0);
        listButtons->addWidget(m_cmdPrint, 1, 1);
        QVBoxLayout* selected = captioned(QStringLiteral("Selected Protocols"), m_lstSelectedProtocols);
        selected->addLayout(listButtons);

        auto* lower = new QHBoxLayout;
        lower->setSpacing(16);
        lower->addLayout(texts, 3);
        lower->addLayout(selected, 2);

        QVBoxLayout* body = ScreenKit::frame(this, ScreenKit::title(title));
        body->addLayout(search);
        body->addWidget(m_datagrid1, 3);
        body->addLayout(lower, 4);
        body->addLayout(ScreenKit::buttonRow({m_cmdCancel}));
        resize(980, 700);

        // Opened empty: the collection starts again with each opening.
        m_context.protocols.clearProtocols();
        // With no rows listed and an empty collection, Add and Print start disabled. Outside
        // survey mode, Remove and Remove All start enabled even on the empty list.
        updateButtons();

        connect(m_cmdSearch, &QPushButton::clicked, this, &frmProtocolFinder::cmdSearch_Click);
        connect(m_txtSearch, &QLineEdit::returnPressed, this, &frmProtocolFinder::cmdSearch_Click);
        connect(m_cmdAdd, &QPushButton::clicked, this, &frmProtocolFinder::cmdAdd_Click);
        connect(m_cmdRemove, &QPushButton::clicked, this, &frmProtocolFinder::cmdRemove_Click);
        connect(m_cmdRemAll, &QPushButton::clicked, this, &frmProtocolFinder::cmdRemoveAll_Click);
        connect(m_cmdPrint, &QPushButton::clicked, this, &frmProtocolFinder::cmdPrint_Click);
        connect(m_cmdCancel, &QPushButton::clicked, this, &frmProtocolFinder::cmdCancel_Click);
        // The grid's current-row signal drives the detail boxes. An invalid index is passed on as
        // -1, which currentRowChanged ignores.
        connect(m_datagrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { currentRowChanged(current.isValid() ? current.row() : -1); });
    });
    ScreenKit::keyboard(this, nullptr, m_cmdCancel);
}

// Looks up a complaint passed in by a caller and puts the text in the box so the clinician sees
// what was searched. It uses the narrower NameAndKeywords scope, so comments are not searched.
// Unlike the Search button, it does not refuse an empty text, which lists every protocol. It also
// does not clear the box when nothing matches. It runs outside the error guard, so a failing
// search reaches the caller.
void frmProtocolFinder::LookUpComplaint(const QString& text) {
    m_txtSearch->setText(text);
    if (!fill(Protocols::Search(m_context.db, text, ProtocolSearchScope::NameAndKeywords)))
        m_context.services.messages.show(QStringLiteral("No matches found for '%1'.").arg(text),
                                         ErrorTrap::ProductTitle, MsgIcon::Information);
}

bool frmProtocolFinder::fill(const QList<ProtocolRow>& rows) {
    // currentRow and currentRowChanged both index m_rows by grid row number, so it must change
    // together with the model.
    m_rows = rows;
    // The boxes below show a row only once the clinician moves to it.
    ProtocolGrid::show(m_model, rows);
    m_txtProtInf->clear();
    m_txtAddComments->clear();
    updateButtons();
    // The result tells callers whether any row was listed, which decides the "No matches" message.
    return !rows.isEmpty();
}

void frmProtocolFinder::updateButtons() {
    const int collected = static_cast<int>(m_context.protocols.ProtocolSelection.size());
    // Add takes a listed row, so it waits for a search that lists some.
    m_cmdAdd->setEnabled(!m_rows.isEmpty());
    // In survey mode the list only ever gets the single "Added for Print" line, so Remove and
    // Remove All stay off. Print also needs at least one collected protocol.
    m_cmdRemove->setEnabled(!m_surveyMode);
    m_cmdRemAll->setEnabled(!m_surveyMode);
    m_cmdPrint->setEnabled(!m_surveyMode && collected > 0);
}

void frmProtocolFinder::cmdSearch_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdSearch_Click"), [&] {
        const QString text = m_txtSearch->text();
        // Only a truly empty box is refused here. A text of blanks alone goes on to Search.
        if (text.isEmpty()) {
            m_context.services.messages.show(QStringLiteral("Please enter a symptom and then click search."),
                                             ErrorTrap::ProductTitle, MsgIcon::Information);
            m_txtSearch->setFocus();
            return;
        }
        if (!fill(Protocols::Search(m_context.db, text, ProtocolSearchScope::AlsoComments))) {
            m_context.services.messages.show(QStringLiteral("No matches found for '%1'.").arg(text),
                                             ErrorTrap::ProductTitle, MsgIcon::Information);
            // The box is cleared so the next attempt starts fresh. fill() has already emptied the
            // grid and disabled Add.
            m_txtSearch->clear();
            m_txtSearch->setFocus();
        }
    });
}

void frmProtocolFinder::currentRowChanged(int row) {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("DataGrid1_RowColChange"), [&] {
        // The check drops the -1 sent for an invalid index and any row beyond m_rows.
        if (row < 0 || row >= m_rows.size())
            return;
        const ProtocolRow& p = m_rows[row];
        // The note comes before the protocol can be read or added; its answer changes nothing.
        if (p.Alert == 1) {
            // The note appears each time the clinician moves onto an alerted row, including when
            // moving back to it.
            frmWarning note(m_context.services, p.AlertText, this);
            note.exec();
        }
        m_txtProtInf->setPlainText(p.ProtocolVits);
        m_txtAddComments->setPlainText(p.Add_Comments);
    });
}

const ProtocolRow& frmProtocolFinder::currentRow() const {
    const QModelIndex current = m_datagrid1->currentIndex();
    // Checking against m_rows as well means a stale current index left over from an earlier list
    // throws noCurrentRecord instead of reading past the end. The returned reference holds only
    // until the next fill.
    if (!current.isValid() || current.row() >= m_rows.size())
        throw noCurrentRecord();
    return m_rows[current.row()];
}

void frmProtocolFinder::cmdAdd_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdAdd_Click"), [&] {
        // This method can be called directly while the button is disabled, so the enabled state is
        // checked again. With no rows listed it does nothing.
        if (!m_cmdAdd->isEnabled())
            return;
        QList<SelectedProtocol>& selection = m_context.protocols.ProtocolSelection;
        if (m_context.callerMode == CallerModes::Protocol) {
            // The tenth protocol is still accepted; the eleventh is refused with a message. This
            // matches the report's MaxSelectedProtocols positions.
            if (selection.size() >= MaxSelectedProtocols) {
                m_context.services.messages.show(QStringLiteral("You may only select 10 protocols."),
                                                 ErrorTrap::ProductTitle, MsgIcon::Information);
                return;
            }
            const ProtocolRow& p = currentRow();
            // The collection and the visible list are appended together, so list line n and
            // collection entry n name the same protocol. Remove relies on that.
            selection.append({p.ProtocolName, p.ProtocolVits});
            m_lstSelectedProtocols->addItem(p.ProtocolName);
            updateButtons();
        } else if (m_surveyMode) {
            const ProtocolRow& p = currentRow();
            SurveyState& survey = m_context.survey;
            // A negative ComplaintIndex cast to size_t becomes a very large value. It therefore
            // fails the size check too and throws noCurrentRecord.
            const auto line = static_cast<size_t>(survey.ComplaintIndex);
            if (line >= survey.ComplaintProtocols.size())
                throw noCurrentRecord();
            // The complaint line receives the protocol's supplements only; the name is not kept.
            survey.ComplaintProtocols[line] = p.ProtocolVits;
            m_cmdAdd->setEnabled(false);
            m_lstSelectedProtocols->addItem(QStringLiteral("Added for Print"));
            accept();
        }
    });
}

void frmProtocolFinder::cmdRemove_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdRemove_Click "), [&] {
        const QList<QListWidgetItem*> chosen = m_lstSelectedProtocols->selectedItems();
        if (chosen.isEmpty()) {
            m_context.services.messages.show(QStringLiteral("Please select an Item to remove."),
                                             ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        // Only the first chosen line is used, and single selection is set in the constructor
        // anyway.
        const int line = m_lstSelectedProtocols->row(chosen.first());
        delete m_lstSelectedProtocols->takeItem(line);
        QList<SelectedProtocol>& selection = m_context.protocols.ProtocolSelection;
        // The bound check leaves the collection untouched when the list holds a line with no
        // matching entry.
        if (line < selection.size())
            selection.removeAt(line);
        // The next Remove waits for a line the clinician chooses.
        m_lstSelectedProtocols->clearSelection();
        m_lstSelectedProtocols->setCurrentRow(-1);
        updateButtons();
    });
}

void frmProtocolFinder::cmdRemoveAll_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdRemoveAll_Click"), [&] {
        // The list and the collection are cleared together so that their lines stay paired.
        m_lstSelectedProtocols->clear();
        m_context.protocols.clearProtocols();
        updateButtons();
    });
}

void frmProtocolFinder::cmdPrint_Click() {
    // The dialog does not print by itself. It only emits printReportRequested and stays open.
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdPrint_Click"),
                     [&] { emit printReportRequested(); });
}

void frmProtocolFinder::cmdCancel_Click() {
    // Close only rejects, outside the error guard. The collection in ProtocolState is left as it
    // is for the caller.
    reject();
}
