/*
 * Two print dialogs that work through a PrintContext. frmPrintEducation shows two columns of check
 * boxes, patient and clinician, built from the same caption list. Each row index maps to a group
 * code, and the checked boxes are printed with DoPrintEd. Its Custom Ed button closes it and emits
 * customEdChosen. frmCustEdSelect must be given load() to list the clinic's own articles; it then
 * prints each checked one with DoPrintCustEd, asking for a printer once per article.
 */
#include "reports/frmPrintEducation.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "reports/CustomArticles.h"
#include "reports/Education.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One caption per row. The order must match kGroups, because a box's index picks its group.
const char* const kCaptions[frmPrintEducation::Boxes] = {"Sympathetic Nervous System Dominance ",
                                                         "Parasympathetic Nervous System Dominance ",
                                                         "Sugar Handling",
                                                         "Cardiovascular",
                                                         "Biliary and Liver",
                                                         "Digestive",
                                                         "Endocrine and Hyperthyroidism 1",
                                                         "Endocrine and Hyperthyroidism 2",
                                                         "Endocrine System and Pituitary Stimulation",
                                                         "Pituitary gland ",
                                                         "Adrenal Gland Over Stimulaton",
                                                         "Adrenal Gland Deficiency",
                                                         "B Vitamins ",
                                                         "Female",
                                                         "Male"};

// Group code for row i. For example, index 6 is "G7a" and index 14 is "GM".
const char* const kGroups[frmPrintEducation::Boxes] = {"G1",  "G2",  "G3",  "G4",  "G5", "G6", "G7a", "G7b",
                                                       "G7c", "G7d", "G7e", "G7f", "G8", "GF", "GM"};

// Adds Boxes check boxes, named name plus index ("ckpted0" to "ckpted14"), and appends them to
// boxes in the same order. That keeps boxes[i] in line with kGroups[i].
QGroupBox* column(const QString& caption, const QString& name, QList<QCheckBox*>& boxes) {
    auto* group = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(2);
    for (int i = 0; i < frmPrintEducation::Boxes; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(kCaptions[i]));
        box->setObjectName(name + QString::number(i));
        boxes << box;
        layout->addWidget(box);
    }
    return group;
}

} // namespace

// An index outside 0 to Boxes-1 gives an empty string. For example, 14 gives "GM" and 15 gives an
// empty string.
QString frmPrintEducation::groupOf(int index) {
    return index >= 0 && index < Boxes ? QString::fromLatin1(kGroups[index]) : QString();
}

frmPrintEducation::frmPrintEducation(PrintContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)) {
    setObjectName(QStringLiteral("frmPrintEducation"));
    setWindowTitle(QStringLiteral("Print Education Articles"));
    setModal(true);
    auto* ok = ScreenKit::button(QStringLiteral("cmdSave"), QStringLiteral("OK"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    auto* custom = ScreenKit::button(QStringLiteral("cmdCustEd"), QStringLiteral("Custom Ed"));

    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Print Education Articles")));
    layout->addWidget(new QLabel(QStringLiteral("Select articles to print then select ok.")));
    auto* columns = new QHBoxLayout;
    columns->addWidget(column(QStringLiteral("Patient Education"), QStringLiteral("ckpted"), m_ckpted));
    columns->addWidget(column(QStringLiteral("Clinician Education"), QStringLiteral("ckdred"), m_ckdred));
    layout->addLayout(columns);
    layout->addLayout(ScreenKit::buttonRow({custom, ok, cancel}));

    connect(ok, &QPushButton::clicked, this, &frmPrintEducation::cmdSave_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Accepts first, so the dialog is closed as accepted before the receiver of customEdChosen
    // opens the custom article screen.
    connect(custom, &QPushButton::clicked, this, [this] {
        accept();
        emit customEdChosen();
    });
    ScreenKit::keyboard(this, ok, cancel);
}

// Prints the whole patient column, boxes 0 to 14, before the clinician column. Boxes stay checked
// afterwards. finishPrintRun is called once, after every document has been sent.
void frmPrintEducation::cmdSave_Click() {
    Services& s = m_context.services;
    // Paused rather than hidden: hiding would end the screen, and it stays for more printing.
    setEnabled(false);
    m_context.waitShow(QStringLiteral("Printing Education, please wait..."));
    // Pairs each column's box list with the audience whose version of the document it prints.
    for (const auto& [boxes, audience] : {std::pair{&m_ckpted, Audience::Patient}, {&m_ckdred, Audience::Clinician}}) {
        for (int i = 0; i < Boxes; ++i) {
            if ((*boxes)[i]->isChecked())
                DoPrintEd(s, m_context.documents, EducationDocument(groupOf(i), audience));
        }
    }
    m_context.waitClose();
    m_context.finishPrintRun();
    setEnabled(true);
}

frmCustEdSelect::frmCustEdSelect(PrintContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_lstArticle(new QListWidget),
      m_cmdPrint(ScreenKit::button(QStringLiteral("cmdPrint"), QStringLiteral("&Print Selected"))) {
    setObjectName(QStringLiteral("frmCustEdSelect"));
    setWindowTitle(QStringLiteral("Custom Education Articles"));
    setModal(true);
    m_lstArticle->setObjectName(QStringLiteral("lstArticle"));
    m_lstArticle->setAccessibleName(QStringLiteral("Articles"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Custom Education Articles")));
    layout->addWidget(m_lstArticle, 1);
    layout->addLayout(ScreenKit::buttonRow({m_cmdPrint, cancel}));
    resize(420, 420);
    connect(m_cmdPrint, &QPushButton::clicked, this, &frmCustEdSelect::cmdPrint_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKit::keyboard(this, m_cmdPrint, cancel);
}

// Clears the list first, so calling load again does not duplicate entries. Each article becomes an
// unchecked, user-checkable item showing its name.
void frmCustEdSelect::load() {
    ErrorTrap::guard(m_context.services, objectName(), QStringLiteral("Form_Load"), [&] {
        m_lstArticle->clear();
        const QList<CustomArticles::Article> articles = CustomArticles::all(m_context.db);
        if (articles.isEmpty()) {
            m_context.services.messages.show(
                QStringLiteral("Articles do not exist.  Please go to Maintenance and Maintain Documents and add a "
                               "document."),
                ErrorTrap::ProductTitle, MsgIcon::Information);
            m_cmdPrint->setEnabled(false);
            return;
        }
        for (const CustomArticles::Article& a : articles) {
            auto* item = new QListWidgetItem(a.name, m_lstArticle);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    });
}

// Shows the printer dialog once for each checked article and puts the copy count back to 1 after
// each, so every dialog starts at one copy. A printed article is unchecked. If a later dialog is
// cancelled, only the unprinted articles stay checked, and pressing Print again picks up with
// them.
void frmCustEdSelect::cmdPrint_Click() {
    QPrinter& printer = m_context.documents.printer();
    // From the last entry up, as the list was always printed.
    for (int i = m_lstArticle->count() - 1; i >= 0; --i) {
        QListWidgetItem* item = m_lstArticle->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        const bool chosen = m_context.askPrinter(this);
        if (!chosen) {
            printer.setCopyCount(1);
            return; // cancelled: the rest stay selected
        }
        DoPrintCustEd(m_context.services, m_context.documents, item->text());
        m_context.finishPrintRun();
        printer.setCopyCount(1);
        item->setCheckState(Qt::Unchecked);
    }
}
