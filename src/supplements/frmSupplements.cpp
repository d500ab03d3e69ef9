/*
 * Maintains the supplement catalogue: a clinician types a new product or loads one through Browse,
 * edits it, and Save either adds a row or updates the loaded one, while Delete removes the loaded
 * one. m_editingId holds the loaded row's id, and 0 means a new product; stopEditing returns to
 * that state and turns Delete off. m_loading is raised while the program fills fields, so the
 * time-of-day total checks stay quiet, and Clearscreen arms those checks once it has run. The
 * bottle list is validated by CheckBottleList when its box loses focus and again on Save. The
 * default bottle combo is rebuilt from that list each time it opens. Changes to the dose counts
 * rewrite the numbers inside the instructions text through DoseCalc.
 */
#include "supplements/frmSupplements.h"

#include "controls/ScreenKit.h"
#include "controls/frmFileListing.h"
#include "core/AppError.h"
#include "core/CallerModes.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "supplements/CatalogueRows.h"
#include "supplements/DoseCalc.h"
#include "supplements/DosePanel.h"
#include "supplements/TabSheets.h"
#include "supplements/frmsupbrowse.h"
#include "survey/DialogLook.h"
#include "survey/frmtxtExpand.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmSupplements");
// Item 0 of the type combo; Save refuses while it is selected, and fromFields turns index 0 into
// SupType -1.
const QString kSelectType = QStringLiteral("Select Type");

struct TimeOfDay {
    const char* objectName;
    const char* caption;
};
// Object names and captions of the eight time boxes, in the same Upon Arising to Before Sleep
// order as the product fields that loadSupplement and fromFields walk by index.
constexpr TimeOfDay kTimes[8] = {{"txtUA", "Upon Arising"}, {"txtBreakfast", "Breakfast"}, {"txt10am", "10 A.M."},
                                 {"txtlunch", "Lunch"},     {"txt3pm", "3 P.M."},          {"txtSupper", "Supper"},
                                 {"txt7pm", "7 P.M."},      {"txtBS", "Before Sleep"}};

// Tab moves the focus on instead of typing a tab character.
QPlainTextEdit* textArea(const QString& name, int height) {
    auto* box = new QPlainTextEdit;
    box->setObjectName(name);
    box->setTabChangesFocus(true);
    box->setMinimumHeight(height);
    return box;
}

QLabel* label(const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

QPushButton* help(const QString& name) {
    auto* b = ScreenKit::button(name, QStringLiteral("?"));
    b->setFixedWidth(28);
    return b;
}

// A caption with its help buttons over the box it names.
QVBoxLayout* captioned(QLabel* caption, QWidget* box, std::initializer_list<QPushButton*> helps = {}) {
    // The box takes the stretch, so extra height goes to the text area and not to the caption row.
    auto* head = new QHBoxLayout;
    head->addWidget(caption);
    head->addStretch();
    for (QPushButton* b : helps)
        head->addWidget(b);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addLayout(head);
    column->addWidget(box, 1);
    return column;
}

} // namespace

// The checks run in order and the first failure is reported: for example "90|" gives MissingStart,
// "|90" gives MissingEnd, and a lone "|" starts and ends with a bar but is too short, so it also
// gives MissingEnd. Empty text gives MissingStart, but both callers handle empty text before
// calling.
std::optional<BottleListFault> CheckBottleList(const QString& text) {
    if (!text.startsWith(QLatin1Char('|')))
        return BottleListFault::MissingStart;
    if (!text.endsWith(QLatin1Char('|')) || text.size() < 2)
        return BottleListFault::MissingEnd;
    // The bars alone are not enough: "||" or "|90||360|" would reach the bottle counter.
    const std::optional<QList<int>> sizes = DoseCalc::BottleSizes(text);
    // A list that cannot be parsed and a parsed list with no sizes both count as NotWholeNumbers.
    if (!sizes || sizes->isEmpty())
        return BottleListFault::NotWholeNumbers;
    return std::nullopt;
}

QString BottleListMessage(BottleListFault fault) {
    switch (fault) {
    case BottleListFault::MissingStart:
        return QStringLiteral("You must have a 'Pipe' symbol '|' at the start of the bottle count field.");
    case BottleListFault::MissingEnd:
        return QStringLiteral("You must have a 'Pipe' symbol '|' at the end of the bottle count field.");
    case BottleListFault::NotWholeNumbers:
        // This case falls through to the shared message after the switch, as would any value
        // outside the enum.
        break;
    }
    // The limits shown come from DoseCalc, so the message follows whatever limits the parser
    // enforces.
    return QStringLiteral("The bottle count field must hold 1 to %1 bottle sizes, each a whole number from 0 to %2 "
                          "between 'Pipe' symbols, for example: |90|360|")
        .arg(DoseCalc::MaxBottleSizes)
        .arg(DoseCalc::MaxBottleSize);
}

frmSupplements::frmSupplements(Services& services, Database& db, TabSheetOutput& tabSheets, QWidget* parent)
    : QDialog(parent), m_services(services), m_db(db), m_tabSheets(tabSheets), m_txtvit(new QLineEdit),
      m_cmdBrowse(ScreenKit::button(QStringLiteral("cmdBrowse"), QStringLiteral("Browse"),
                                    QStringLiteral("Find a catalogue supplement to change or delete"))),
      m_txtvitdesc(textArea(QStringLiteral("txtvitdesc"), 48)),
      m_txtanslink(textArea(QStringLiteral("txtanslink"), 40)),
      m_txtAnsLinkS(textArea(QStringLiteral("txtAnsLinkS"), 40)),
      m_txtsupperday(new DoseSpin(QStringLiteral("txtsupperday"))),
      m_txtsuptimesperday(new DoseSpin(QStringLiteral("txtsuptimesperday"))),
      m_txtsupinstructions(textArea(QStringLiteral("txtsupinstructions"), 48)),
      m_txtCRGInfo(textArea(QStringLiteral("txtCRGInfo"), 48)), m_txtTabSheet(new QLineEdit),
      m_cmdTabBrowse(ScreenKit::button(QStringLiteral("cmdTabBrowse"), QStringLiteral("Browse"),
                                       QStringLiteral("Choose the tab sheet from the Tabsheets folder"))),
      m_cmdViewPDF(ScreenKit::button(QStringLiteral("cmdViewPDF"), QStringLiteral("View PDF"))),
      m_txtBotCount(new QLineEdit), m_cboBotcount(new BottleSizeBox), m_cboSupType(new QComboBox),
      m_chkVeg(new QCheckBox(QStringLiteral("Vegetarian Product"))),
      m_chkWarning(new QCheckBox(QStringLiteral("Enable Clinical Note"))),
      m_txtwarning(textArea(QStringLiteral("txtwarning"), 40)),
      m_cmdOK(ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("Save"))),
      m_cmdDelete(ScreenKit::button(QStringLiteral("cmdDelete"), QStringLiteral("Delete"),
                                    QStringLiteral("Delete the supplement loaded from Browse"))),
      m_cmdCancel(ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))) {
    setObjectName(kModule);
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Form_Load"), [&] {
        const QString title = QStringLiteral("Supplement Maintenance");
        setWindowTitle(title);
        DialogLook::noCloseBox(this);
        m_txtvit->setObjectName(QStringLiteral("txtvit"));
        m_txtTabSheet->setObjectName(QStringLiteral("txtTabSheet"));
        m_txtBotCount->setObjectName(QStringLiteral("txtBotCount"));
        m_cboSupType->setObjectName(QStringLiteral("cboSupType"));
        // The two types at indices 1 and 2 are stored as SupType 0 and 1.
        m_cboSupType->addItems({kSelectType, QStringLiteral("Corvane"), QStringLiteral("Phytora")});
        m_chkVeg->setObjectName(QStringLiteral("chkVeg"));
        m_chkWarning->setObjectName(QStringLiteral("chkWarning"));
        m_txtsupperday->setObjectName(QStringLiteral("txtsupperday"));
        m_txtsuptimesperday->setObjectName(QStringLiteral("txtsuptimesperday"));
        // Digits and bars only; the editing keys keep working.
        m_txtBotCount->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"([0-9|]*)")), m_txtBotCount));
        // The validator lets digits and bars through in any order, so where the bars sit and what
        // lies between them is left to CheckBottleList.
        m_txtBotCount->setPlaceholderText(QStringLiteral("|90|360|"));
        // The filter lets eventFilter see this box losing focus.
        m_txtBotCount->installEventFilter(this);

        auto* helpLink = help(QStringLiteral("cmdHelpAnsLink"));
        auto* helpLinkS = help(QStringLiteral("cmdHelpAnsLinkS"));
        auto* helpInstructions = help(QStringLiteral("cmdHelpInstructions"));
        auto* helpCRG = help(QStringLiteral("cmdHelpCRG"));
        auto* expand = help(QStringLiteral("cmdExpand"));
        expand->setToolTip(QStringLiteral("Show the CRG information in a larger window"));
        auto* helpBotCount = help(QStringLiteral("cmdHelpBotCount"));
        auto* helpDefBot = help(QStringLiteral("cmdHelpDefBot"));

        // Left: what the product is and where the survey links it.
        auto* name = new QHBoxLayout;
        name->addWidget(label(QStringLiteral("Supplement Name:"), m_txtvit));
        name->addWidget(m_txtvit, 1);
        name->addWidget(m_cmdBrowse);
        auto* left = new QVBoxLayout;
        left->setSpacing(8);
        left->addLayout(name);
        left->addLayout(captioned(label(QStringLiteral("Supplement Description:"), m_txtvitdesc), m_txtvitdesc), 2);
        left->addLayout(
            captioned(label(QStringLiteral("Primary Answer Link:"), m_txtanslink), m_txtanslink, {helpLink}), 1);
        left->addLayout(
            captioned(label(QStringLiteral("Secondary Answer Link:"), m_txtAnsLinkS), m_txtAnsLinkS, {helpLinkS}), 1);
        left->addLayout(captioned(label(QStringLiteral("Supplement Instructions:"), m_txtsupinstructions),
                                  m_txtsupinstructions, {helpInstructions}),
                        2);
        left->addLayout(
            captioned(label(QStringLiteral("CRG Information:"), m_txtCRGInfo), m_txtCRGInfo, {helpCRG, expand}), 2);

        // Right: the default dosage, bottles, tab sheet and note.
        auto* dosage = new QGridLayout;
        dosage->addWidget(label(QStringLiteral("Select number of supplements to take per day:"), m_txtsupperday), 0, 0);
        dosage->addWidget(m_txtsupperday, 0, 1);
        dosage->addWidget(label(QStringLiteral("Number of times per day"), m_txtsuptimesperday), 1, 0);
        dosage->addWidget(m_txtsuptimesperday, 1, 1);
        dosage->setColumnStretch(2, 1);

        auto* timesBox = new QGroupBox(QStringLiteral("Default times of day"));
        auto* timesGrid = new QGridLayout(timesBox);
        for (int i = 0; i < 8; ++i) {
            auto* box = new TimeOfDayBox(QString::fromLatin1(kTimes[i].objectName));
            m_times << box;
            auto* caption = label(QString::fromLatin1(kTimes[i].caption), box);
            caption->setAlignment(Qt::AlignCenter);
            // Each group of four times takes a caption row and a box row: for example i = 5
            // (Supper) gives caption row 2, box row 3, column 1.
            timesGrid->addWidget(caption, (i / 4) * 2, i % 4, Qt::AlignHCenter);
            timesGrid->addWidget(box, (i / 4) * 2 + 1, i % 4, Qt::AlignHCenter);
            // Every edit to a time box reaches onTimeChanged with that box.
            connect(box, &QLineEdit::textChanged, this, [this, box] { onTimeChanged(box); });
        }

        auto* tab = new QHBoxLayout;
        tab->addWidget(label(QStringLiteral("Tab Sheet Name:"), m_txtTabSheet));
        tab->addWidget(m_txtTabSheet, 1);
        tab->addWidget(m_cmdTabBrowse);
        tab->addWidget(m_cmdViewPDF);

        auto* bottles = new QGridLayout;
        bottles->addWidget(label(QStringLiteral("Supplement Bottle Quantities"), m_txtBotCount), 0, 0);
        bottles->addWidget(m_txtBotCount, 0, 1);
        bottles->addWidget(helpBotCount, 0, 2);
        bottles->addWidget(label(QStringLiteral("Default Bottle Quantity"), m_cboBotcount), 1, 0);
        bottles->addWidget(m_cboBotcount, 1, 1);
        bottles->addWidget(helpDefBot, 1, 2);
        bottles->addWidget(label(QStringLiteral("Supplement Type"), m_cboSupType), 2, 0);
        bottles->addWidget(m_cboSupType, 2, 1);
        bottles->setColumnStretch(1, 1);

        auto* flags = new QHBoxLayout;
        flags->addWidget(m_chkVeg);
        flags->addWidget(m_chkWarning);
        flags->addStretch();

        auto* right = new QVBoxLayout;
        right->setSpacing(8);
        right->addLayout(dosage);
        right->addWidget(timesBox);
        right->addLayout(tab);
        right->addLayout(bottles);
        right->addLayout(flags);
        right->addLayout(captioned(label(QStringLiteral("Clinical Note"), m_txtwarning), m_txtwarning), 1);

        auto* columns = new QHBoxLayout;
        columns->setSpacing(18);
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);

        QVBoxLayout* body = ScreenKit::frame(this, ScreenKit::title(title));
        body->addLayout(columns, 1);
        body->addLayout(ScreenKit::buttonRow({m_cmdOK, m_cmdDelete, m_cmdCancel}));
        resize(1000, 720);

        // Delete stays off until loadSupplement brings in a catalogue row.
        m_cmdDelete->setEnabled(false);

        connect(m_cmdBrowse, &QPushButton::clicked, this, &frmSupplements::cmdBrowse_Click);
        connect(m_cmdOK, &QPushButton::clicked, this, &frmSupplements::cmdOK_Click);
        connect(m_cmdDelete, &QPushButton::clicked, this, &frmSupplements::cmdDelete_Click);
        connect(m_cmdCancel, &QPushButton::clicked, this, &frmSupplements::cmdCancel_Click);
        connect(m_cmdTabBrowse, &QPushButton::clicked, this, &frmSupplements::cmdTabBrowse_Click);
        connect(m_cmdViewPDF, &QPushButton::clicked, this, &frmSupplements::cmdViewPDF_Click);
        connect(expand, &QPushButton::clicked, this, &frmSupplements::cmdExpand_Click);
        const QString linkTip = QStringLiteral("Enter the supplement question with the 'Pipe'symbol around the "
                                               "question number.\nFor example: |21|25|32|");
        // Both answer-link help buttons show the same tip.
        connect(helpLink, &QPushButton::clicked, this, [this, linkTip] { showTip(linkTip); });
        connect(helpLinkS, &QPushButton::clicked, this, [this, linkTip] { showTip(linkTip); });
        connect(helpInstructions, &QPushButton::clicked, this, [this] {
            showTip(QStringLiteral("In order to 'Auto Update' please type instructions as follows:\nTake # "
                                   "supplement(s) # times per day.  Replace the # with the correct numbers."));
        });
        connect(helpCRG, &QPushButton::clicked, this, [this] {
            showTip(
                QStringLiteral("This is the information found in the CRG.  Most information is entered in for you."));
        });
        connect(helpBotCount, &QPushButton::clicked, this, [this] {
            showTip(QStringLiteral("Enter the supplement with the 'Pipe'symbol around the quantity.\nFor example: "
                                   "|90|360|:  For powder or liquid formulas, put a |0|."));
        });
        connect(helpDefBot, &QPushButton::clicked, this,
                [this] { showTip(QStringLiteral("Select the default bottle count.")); });
        // The combo is rebuilt from the typed list just before it opens, so it offers the sizes as
        // they are typed at that moment.
        connect(m_cboBotcount, &BottleSizeBox::aboutToOpen, this, &frmSupplements::fillDefaultSizes);
        // The new per-day count is written into the instructions text by DoseCalc::ReplacePills;
        // the first signal argument is not used.
        connect(m_txtsupperday, &DoseSpin::userChanged, this, [this](int, int value) {
            m_txtsupinstructions->setPlainText(DoseCalc::ReplacePills(m_txtsupinstructions->toPlainText(), value));
        });
        connect(m_txtsuptimesperday, &DoseSpin::userChanged, this, [this](int, int value) {
            m_txtsupinstructions->setPlainText(DoseCalc::ReplaceDoses(m_txtsupinstructions->toPlainText(), value));
        });
        // Ends construction with the empty defaults, which also arms the time checks.
        Clearscreen();
    });
    ScreenKit::keyboard(this, m_cmdOK, m_cmdCancel);
}

void frmSupplements::Clearscreen() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Private Sub Clearscreen"), [&] {
        // While loading is set, putting "0" into each time box does not run the total checks.
        m_loading = true;
        m_txtvit->clear();
        for (QPlainTextEdit* box :
             {m_txtvitdesc, m_txtanslink, m_txtAnsLinkS, m_txtsupinstructions, m_txtwarning, m_txtCRGInfo})
            box->clear();
        m_txtTabSheet->clear();
        m_txtBotCount->clear();
        // Both dose counts return to 1 and the default bottle combo is emptied until it is opened
        // or a product is loaded.
        m_txtsupperday->setByProgram(1);
        m_txtsuptimesperday->setByProgram(1);
        m_chkWarning->setChecked(false);
        m_chkVeg->setChecked(false);
        m_cboSupType->setCurrentIndex(0);
        m_cboBotcount->clear();
        for (QLineEdit* box : m_times)
            box->setText(QStringLiteral("0"));
        m_loading = false;
        // Armed only after the first clear, so the boxes being created and filled during
        // construction are never checked.
        m_armed = true;
    });
}

void frmSupplements::stopEditing() {
    // Back to adding a new product: the next Save adds a row.
    m_editingId = 0;
    m_editingName.clear();
    m_cmdDelete->setEnabled(false);
}

void frmSupplements::loadSupplement(const CatalogueProduct& p) {
    // Empty columns show empty: nothing typed before stays behind to be saved with this product.
    Clearscreen();
    m_loading = true;
    m_txtvit->setText(p.Vit);
    m_txtvitdesc->setPlainText(p.VitDesc);
    m_txtanslink->setPlainText(p.AnswerLink);
    m_txtAnsLinkS->setPlainText(p.AnswerLinkS);
    // Counts the row does not have keep the cleared value of 1.
    if (p.VitsperDay)
        m_txtsupperday->setByProgram(*p.VitsperDay);
    if (p.NumberperDay)
        m_txtsuptimesperday->setByProgram(*p.NumberperDay);
    m_txtsupinstructions->setPlainText(p.VitSugestions);
    m_txtTabSheet->setText(p.TabSheetName);
    m_chkWarning->setChecked(p.Alert == 1);
    m_txtwarning->setPlainText(p.AlertText);
    m_chkVeg->setChecked(p.Vegetarian == 1);
    // Only the two known types are shown, for example SupType 1 selects index 2; any other value
    // leaves Select Type, which Save refuses.
    if (p.SupType == 0 || p.SupType == 1)
        m_cboSupType->setCurrentIndex(*p.SupType + 1);
    m_txtBotCount->setText(p.SupBotQuans);
    if (!p.DefBotQuan.isEmpty()) {
        // Until the combo is opened, the stored default is its only item; fillDefaultSizes then
        // rebuilds the list around it.
        m_cboBotcount->addItem(p.DefBotQuan);
        m_cboBotcount->setCurrentIndex(0);
    }
    m_txtCRGInfo->setPlainText(p.CRGInfo);
    const QString times[8] = {p.UA, p.BF, p.TenAM, p.Lunch, p.ThreePM, p.Supper, p.SevenPM, p.BS};
    for (int i = 0; i < 8; ++i)
        if (!times[i].isEmpty())
            m_times[i]->setText(times[i]);
    m_loading = false;
    // The id and name are taken after the fields are filled; Save then updates this row and Delete
    // names it in its question.
    m_editingId = p.VitID;
    m_editingName = p.Vit;
    m_cmdDelete->setEnabled(true);
}

void frmSupplements::fillDefaultSizes() {
    // The sizes typed now, last first; the size chosen stays chosen when it is still offered.
    const QString chosen = m_cboBotcount->currentText();
    m_cboBotcount->clear();
    m_cboBotcount->addItems(DoseCalc::LoadPipeList(m_txtBotCount->text()));
    // findText gives -1 when the old choice is no longer in the typed list, which leaves nothing
    // selected, and Save then asks for a default bottle count; for example "360" stays chosen
    // while "|90|360|" is typed.
    m_cboBotcount->setCurrentIndex(m_cboBotcount->findText(chosen));
}

void frmSupplements::showTip(const QString& text) {
    m_services.messages.show(text, QStringLiteral("Tip"), MsgIcon::Information);
}

bool frmSupplements::checkTotals(QLineEdit* changed) {
    // The changed box and both dose counts are handed to CheckTimeTotals along with all eight
    // boxes.
    return CheckTimeTotals(m_services, changed, m_txtsupperday->value(), m_txtsuptimesperday->value(), m_times);
}

void frmSupplements::onTimeChanged(QLineEdit* box) {
    // No checks while the program is filling the boxes or before the first Clearscreen.
    if (m_loading || !m_armed)
        return;
    if (box->text().isEmpty()) {
        // Typing over the 0 replaces it.
        QSignalBlocker quiet(box);
        // The signal blocker keeps this refill from running onTimeChanged a second time, and
        // selecting the "0" makes the next keystroke replace it.
        box->setText(QStringLiteral("0"));
        box->selectAll();
    }
    checkTotals(box);
}

bool frmSupplements::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_txtBotCount && event->type() == QEvent::FocusOut) {
        // Leaving the screen, or a message box of its own taking the focus, is no leaving of the box.
        const QWidget* next = QApplication::focusWidget();
        // The list is checked only when the dialog is showing, the focus is not moving to Cancel
        // and this dialog is the active modal window.
        if (isVisible() && next != m_cmdCancel && QApplication::activeModalWidget() == this)
            txtBotCount_LostFocus();
    }
    // The event always goes on to the base filter, so the box still loses focus normally.
    return QDialog::eventFilter(watched, event);
}

bool frmSupplements::txtBotCount_LostFocus() {
    const QString text = m_txtBotCount->text();
    // An empty list passes here; Save refuses it with its own message.
    if (text.isEmpty())
        return true;
    const std::optional<BottleListFault> fault = CheckBottleList(text);
    if (!fault)
        return true;
    refuse(BottleListMessage(*fault), m_txtBotCount);
    return false;
}

void frmSupplements::refuse(const QString& text, QWidget* field) {
    // The message comes first and the focus goes back to the field once it is closed.
    m_services.messages.show(text, ErrorTrap::ProductTitle, MsgIcon::None);
    field->setFocus();
}

CatalogueProduct frmSupplements::fromFields() const {
    CatalogueProduct p;
    // 0 for a product typed new.
    p.VitID = m_editingId;
    p.Vit = m_txtvit->text();
    p.VitDesc = m_txtvitdesc->toPlainText();
    p.AnswerLink = m_txtanslink->toPlainText();
    p.AnswerLinkS = m_txtAnsLinkS->toPlainText();
    p.VitsperDay = m_txtsupperday->value();
    p.NumberperDay = m_txtsuptimesperday->value();
    p.VitSugestions = m_txtsupinstructions->toPlainText();
    p.TabSheetName = m_txtTabSheet->text();
    p.Alert = m_chkWarning->isChecked() ? 1 : 0;
    p.AlertText = m_txtwarning->toPlainText();
    p.Vegetarian = m_chkVeg->isChecked() ? 1 : 0;
    // Index 0 would give -1, but Save refuses that before it calls here.
    p.SupType = m_cboSupType->currentIndex() - 1;
    p.SupBotQuans = m_txtBotCount->text();
    p.DefBotQuan = m_cboBotcount->currentText();
    p.CRGInfo = m_txtCRGInfo->toPlainText();
    QString* times[8] = {&p.UA, &p.BF, &p.TenAM, &p.Lunch, &p.ThreePM, &p.Supper, &p.SevenPM, &p.BS};
    for (int i = 0; i < 8; ++i)
        *times[i] = m_times[i]->text();
    return p;
}

void frmSupplements::cmdOK_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdOK_Click"), [&] {
        if (m_txtvit->text().trimmed().isEmpty()) {
            refuse(QStringLiteral("Field 'Supplement Name' must be filled."), m_txtvit);
            return;
        }
        if (m_txtvitdesc->toPlainText().trimmed().isEmpty()) {
            refuse(QStringLiteral("Field 'Supplement Description' must be filled."), m_txtvitdesc);
            return;
        }
        // An empty answer link only warns: the focus goes to it, but the save goes on.
        if (m_txtanslink->toPlainText().trimmed().isEmpty())
            refuse(
                QStringLiteral("If field 'Answer Link' is empty this supplement will not\n be active in the survey!"),
                m_txtanslink);
        if (m_cboSupType->currentText() == kSelectType) {
            refuse(QStringLiteral("You must select the supplement type."), m_cboSupType);
            return;
        }
        if (m_txtBotCount->text().isEmpty()) {
            refuse(QStringLiteral("Field 'Bottle Quantity' must be filled."), m_txtBotCount);
            return;
        }
        if (const std::optional<BottleListFault> fault = CheckBottleList(m_txtBotCount->text())) {
            refuse(BottleListMessage(*fault), m_txtBotCount);
            return;
        }
        // Index -1 arises when fillDefaultSizes could not keep the old choice, or when the combo
        // was never filled.
        if (m_cboBotcount->currentIndex() < 0 || m_cboBotcount->currentText().isEmpty()) {
            refuse(QStringLiteral("You must select the default bottle count."), m_cboBotcount);
            return;
        }
        const QString tabSheet = m_txtTabSheet->text();
        // A name containing a folder is refused; cmdTabBrowse_Click always fills in a bare file
        // name.
        if (!tabSheet.isEmpty() && !TabSheets::isPlainName(tabSheet)) {
            refuse(QStringLiteral("The tab sheet name must be the name of a file in the Tabsheets folder, "
                                  "without a folder."),
                   m_txtTabSheet);
            return;
        }
        // The totals are checked as if the first time box had changed, so Save applies the same
        // rule as typing does.
        if (!checkTotals(m_times[0]))
            return;
        const CatalogueProduct product = fromFields();
        if (m_editingId != 0) {
            try {
                UpdateCatalogueRow(m_db, product);
            } catch (const AppError& e) {
                // Removed elsewhere meanwhile: the next Save adds it again.
                if (e.number() == ErrorNumber::NoCurrentRecord)
                    stopEditing();
                // The failure is still reported through the guard; the fields stay on screen, and
                // after stopEditing the next Save adds them as a new row.
                throw;
            }
        } else {
            AddCatalogueRow(m_db, product);
        }
        // Only a successful add or update clears the screen and puts the focus on the name for the
        // next product.
        Clearscreen();
        stopEditing();
        m_txtvit->setFocus();
    });
}

void frmSupplements::cmdDelete_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdDelete_Click"), [&] {
        // Only a supplement loaded from Browse can be deleted.
        if (m_editingId == 0)
            return;
        if (!m_services.messages.askYesNo(QStringLiteral("Are you sure you want to delete %1?").arg(m_editingName),
                                          ErrorTrap::ProductTitle, MsgIcon::Question))
            return;
        try {
            DeleteCatalogueRow(m_db, m_editingId);
        } catch (const AppError& e) {
            // Removed elsewhere meanwhile: nothing is left to delete or to save over.
            if (e.number() == ErrorNumber::NoCurrentRecord)
                stopEditing();
            // The error still reaches the guard, and the fields are left as they were.
            throw;
        }
        Clearscreen();
        stopEditing();
    });
}

void frmSupplements::cmdBrowse_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdBrowse_Click"), [&] {
        // The screen is cleared before the browser opens, so closing it without a choice leaves an
        // empty screen in add mode.
        Clearscreen();
        // Whatever was loaded before is let go once the clinician went looking for another.
        stopEditing();
        // Opened in Suplement mode with 0 for the vegetarian flag and the product selection; each
        // supplementChosen loads that row with loadSupplement.
        frmsupbrowse browse(m_services, m_db, CallerModes::Suplement, 0, 0, this);
        connect(&browse, &frmsupbrowse::supplementChosen, this, &frmSupplements::loadSupplement);
        browse.exec();
    });
}

void frmSupplements::cmdTabBrowse_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdTabBrowse_Click"), [&] {
        // Lists the PDF files of the Tabsheets folder; only the file name of the chosen path is
        // kept, which is the form the Save check requires.
        frmFileListing picker(m_services, QStringLiteral("PDF File Listing"), QStringLiteral("*.PDF"),
                              TabSheets::folder(m_services.ProgramFolder), true, this);
        if (picker.exec() == QDialog::Accepted && !picker.chosenPath().isEmpty())
            m_txtTabSheet->setText(QFileInfo(picker.chosenPath()).fileName());
    });
}

void frmSupplements::cmdViewPDF_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdViewPDF_Click"), [&] {
        // Nothing happens while no tab sheet name is typed.
        if (!m_txtTabSheet->text().isEmpty())
            TabSheets::ShowPDF(m_services, m_tabSheets, m_txtTabSheet->text(), this);
    });
}

void frmSupplements::cmdExpand_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdExpand_Click"), [&] {
        // The larger window only shows the CRG text; nothing is read back from it.
        frmtxtExpand expand(m_services, this);
        expand.setReferenceText(m_txtCRGInfo->toPlainText());
        expand.exec();
    });
}

void frmSupplements::cmdCancel_Click() {
    // Closes without asking, so anything typed but not saved is dropped.
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdCancel_Click"), [&] { reject(); });
}
