/*
 * Shows a survey's result rows, the primary group's products in the left column and the secondary
 * group's in the right, each with colour boxes for product line and vegetarian status, a name box,
 * a ? tips button, a Select toggle and a Change/Add button that opens the supplement browser. The
 * rows live in m_rows as ScheduleSlot copies, with an m_changed flag per row; showRow repaints one
 * row from them, and markSafety colours that row's ? button from the patient's safety profile.
 * Selection Complete requires at least one selected row, confirms clinical notes and product
 * interactions, then copies every row into the shared schedule slots and accepts. Closing through
 * done clears the tally and cleans the tables once.
 */
#include "supplements/frmSurveySays2.h"

#include "analysis/Analysis.h"
#include "analysis/AnalysisState.h"
#include "analysis/GroupScoring.h"
#include "controls/NameBox.h"
#include "controls/ScreenKit.h"
#include "core/CallerModes.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "data/Database.h"
#include "supplements/Interactions.h"
#include "supplements/frmWarning.h"
#include "supplements/frmsupbrowse.h"
#include "survey/DialogLook.h"
#include "survey/ReferralSigns.h"
#include "survey/SurveyStore.h"
#include "survey/frmWhatAmI.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmSurveySays2");
// Rows 0 to 4 are the primary rows in the left column; rows from 5 up to ResultRowCount are the
// secondary rows in the right column.
constexpr int kPrimaryRows = 5;

// A framed, fixed-size label with no text whose background is filled from its palette, so paint
// can show a colour in it.
QLabel* colourBox(const QString& name) {
    auto* box = new QLabel;
    box->setObjectName(name);
    box->setFixedSize(16, 22);
    box->setAutoFillBackground(true);
    box->setFrameShape(QFrame::Box);
    return box;
}

// Sets both the widget's background role and Base, so the colour shows on plain labels as well as
// on edit-style widgets that paint with Base.
void paint(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(w->backgroundRole(), colour);
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

} // namespace

// The layout is always built; the safety data, the result rows and the group and preference labels
// are loaded only when notInTour is set, otherwise every row stays blank.
frmSurveySays2::frmSurveySays2(ResultsContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_lblTGOne(new QLabel), m_lblTGTwo(new QLabel),
      m_lblPref(new QLabel(QStringLiteral("..."))), m_lblVeg(new QLabel), m_lblReferral(new QLabel) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Survey Results"));
    // No close box: the screen is left through "Selection Complete".
    DialogLook::noCloseBox(this);
    setModal(true);
    m_lblTGOne->setObjectName(QStringLiteral("lblTGOne"));
    m_lblTGTwo->setObjectName(QStringLiteral("lblTGTwo"));
    m_lblPref->setObjectName(QStringLiteral("lblPref"));
    m_lblVeg->setObjectName(QStringLiteral("lblVeg"));
    m_lblReferral->setObjectName(QStringLiteral("lblReferral"));
    m_lblReferral->setProperty("referral", true);
    m_lblReferral->setWordWrap(true);
    // Plain to see also where the style sheet does not reach.
    QFont strong = m_lblReferral->font();
    strong.setBold(true);
    m_lblReferral->setFont(strong);
    QPalette alert = m_lblReferral->palette();
    alert.setColor(QPalette::WindowText, QColor(0x9b, 0x1c, 0x1c));
    m_lblReferral->setPalette(alert);
    // When blockText gives an empty string, the label is hidden so the referral block takes no
    // space.
    m_lblReferral->setText(ReferralSigns::blockText(m_context.referralSigns, m_context.referralToday));
    m_lblReferral->setVisible(!m_lblReferral->text().isEmpty());

    auto* groups = new QHBoxLayout;
    auto* topTwo = new QLabel(QStringLiteral("Top Two Groups"));
    QFont bold = topTwo->font();
    bold.setBold(true);
    topTwo->setFont(bold);
    groups->addWidget(topTwo);
    groups->addSpacing(16);
    groups->addWidget(m_lblTGOne, 1);
    groups->addWidget(m_lblTGTwo, 1);

    auto* columns = new QGridLayout;
    columns->setHorizontalSpacing(6);
    columns->setVerticalSpacing(4);
    auto* primary = new QLabel(QStringLiteral("Primary Supplements"));
    auto* secondary = new QLabel(QStringLiteral("Secondary Supplements"));
    primary->setFont(bold);
    secondary->setFont(bold);
    columns->addWidget(primary, 0, 0, 1, 6);
    columns->addWidget(secondary, 0, 7, 1, 6);
    // Each row's widgets are stored at the same index in the member arrays, and that index is the
    // row number passed to every click handler.
    for (int i = 0; i < ResultRowCount; ++i) {
        m_txtSupType[size_t(i)] = colourBox(QStringLiteral("txtSupType%1").arg(i));
        m_txtVeg[size_t(i)] = colourBox(QStringLiteral("txtVeg%1").arg(i));
        auto* name = new NameBox;
        name->setObjectName(QStringLiteral("txtsups%1").arg(i));
        name->setEmptyName(QStringLiteral("Supplement %1").arg(i + 1));
        name->setMinimumWidth(150);
        m_txtsups[size_t(i)] = name;
        auto* help = new QPushButton(QStringLiteral("?"));
        help->setObjectName(QStringLiteral("cmdHelp%1").arg(i));
        help->setToolTip(QStringLiteral("Click for Tips"));
        help->setAutoDefault(false);
        help->setFixedWidth(28);
        m_cmdHelp[size_t(i)] = help;
        auto* select = new QPushButton(QStringLiteral("Select"));
        select->setObjectName(QStringLiteral("cmdselect%1").arg(i));
        select->setAutoDefault(false);
        m_cmdselect[size_t(i)] = select;
        auto* change = new QPushButton(QStringLiteral("Change"));
        change->setObjectName(QStringLiteral("cmdChange%1").arg(i));
        change->setAutoDefault(false);
        ScreenKit::setCaptionChanges(change); // "Add" on an empty row
        m_cmdChange[size_t(i)] = change;
        // Worked layout: i = 0 goes to grid row 1, column 0; i = 4 to row 5, column 0; i = 5 to
        // row 1, column 7; i = 6 to row 2, column 7. Grid row 0 holds the two column headings.
        const int row = 1 + (i < kPrimaryRows ? i : i - kPrimaryRows);
        const int col = i < kPrimaryRows ? 0 : 7;
        columns->addWidget(m_txtSupType[size_t(i)], row, col);
        columns->addWidget(m_txtVeg[size_t(i)], row, col + 1);
        columns->addWidget(name, row, col + 2);
        columns->addWidget(help, row, col + 3);
        columns->addWidget(select, row, col + 4);
        columns->addWidget(change, row, col + 5);
        // Each lambda captures i by value, so each button reports its own row.
        connect(select, &QPushButton::clicked, this, [this, i] { cmdselect_Click(i); });
        connect(change, &QPushButton::clicked, this, [this, i] { cmdChange_Click(i); });
        connect(help, &QPushButton::clicked, this, [this, i] { cmdHelp_Click(i); });
    }
    // Column 6 stays empty as the gap between the two halves; columns 2 and 9, the name boxes,
    // take any spare width.
    columns->setColumnMinimumWidth(6, 24);
    columns->setColumnStretch(2, 1);
    columns->setColumnStretch(9, 1);

    auto* legend = new QVBoxLayout;
    for (const char* line : {"Legend", "Black = Corvane", "Blue = Phytora", "Second Column Green =  Vegetarian"})
        legend->addWidget(new QLabel(QString::fromLatin1(line)));
    legend->addWidget(new QLabel(QStringLiteral("Red ? = avoid, amber ? = caution for this patient")));
    auto* info = new QGridLayout;
    info->addWidget(new QLabel(QStringLiteral("Global Product Preference:")), 0, 0);
    info->addWidget(m_lblPref, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("Vegetarian Products Only:")), 1, 0);
    info->addWidget(m_lblVeg, 1, 1);
    auto* ok = ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("Selection Complete"));
    connect(ok, &QPushButton::clicked, this, &frmSurveySays2::cmdOK_Click);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(legend);
    bottom->addSpacing(24);
    bottom->addLayout(info);
    bottom->addStretch();
    bottom->addWidget(ok, 0, Qt::AlignBottom);

    QVBoxLayout* body =
        ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Survey Results"), QStringLiteral("lblmsg")));
    body->addLayout(groups);
    body->addWidget(m_lblReferral);
    body->addWidget(
        new QLabel(QStringLiteral("Note:  All Phytora products should not be used during pregnancy or lactating.")));
    body->addLayout(columns);
    body->addStretch();
    body->addLayout(bottom);
    ScreenKit::keyboard(this, ok, nullptr);

    if (m_context.notInTour) {
        ErrorTrap::guard(m_context.services, kModule, QStringLiteral("Form_Load"), [&] {
            if (m_context.patientId > 0) {
                // The profile is loaded only for a stored patient, and the ingredient index only
                // when the profile has items; otherwise m_ingredients stays unset and markSafety
                // and cmdHelp_Click find no interactions.
                m_safety = SafetyProfiles::Load(m_context.db, m_context.patientId);
                if (!m_safety.items.isEmpty())
                    m_ingredients = IngredientIndex::current(m_context.db);
            }
            FillResults();
            const AnalysisState& a = m_context.analysis;
            m_lblTGOne->setText(QStringLiteral("Primary Group: ") + GroupTransformer(a.PrimaryGroup));
            m_lblTGTwo->setText(QStringLiteral("Secondary Group: ") + GroupTransformer(a.SecondaryGroup));
            m_lblVeg->setText(m_context.patientVegetarian == 1 ? QStringLiteral("YES") : QStringLiteral("NO"));
            // productSelection 0, 1 or 2 picks a preference text; any other value leaves the label
            // at its "..." placeholder.
            const char* const prefs[] = {"CV/PHYTORA", "CV ONLY", "PHYTORA ONLY"};
            if (m_context.productSelection >= 0 && m_context.productSelection <= 2)
                m_lblPref->setText(QString::fromLatin1(prefs[m_context.productSelection]));
        });
    }
}

frmSurveySays2::~frmSurveySays2() = default;

// Fills the primary rows from the "Prime" tally and the secondary rows from the "Sec" tally,
// taking each query's rows in order. If the Prime query returns 3 rows, rows 0 to 2 get products,
// rows 3 and 4 stay blank and show "Add"; extra query rows beyond the row count are ignored.
void frmSurveySays2::FillResults() {
    const auto fill = [&](const QString& kind, int first, int count) {
        const TallyRows rows =
            OpenTallyQuery(m_context.analysis, kind, m_context.patientVegetarian, m_context.productSelection);
        for (int k = 0; k < count; ++k) {
            const int i = first + k;
            ScheduleSlot& slot = m_rows[size_t(i)];
            // The slot is reset before copying, so a row the query no longer fills keeps nothing
            // from an earlier fill; its changed flag is cleared too.
            slot = ScheduleSlot();
            if (k < rows.size())
                CopyCatalogueRow(slot, *rows[k].product);
            m_changed[size_t(i)] = false;
            showRow(i);
        }
    };
    fill(QStringLiteral("Prime"), 0, kPrimaryRows);
    fill(QStringLiteral("Sec"), kPrimaryRows, ResultRowCount - kPrimaryRows);
}

// Brings one row's widgets in line with its slot: a cyan background marks a selected row, dark red
// text marks a row replaced through Change, and Select and ? are disabled on an empty row.
void frmSurveySays2::showRow(int i) {
    const ScheduleSlot& slot = m_rows[size_t(i)];
    QLineEdit* name = m_txtsups[size_t(i)];
    name->setText(slot.Vit);
    const bool empty = slot.Vit.isEmpty();
    m_cmdselect[size_t(i)]->setEnabled(!empty);
    m_cmdChange[size_t(i)]->setText(empty ? QStringLiteral("Add") : QStringLiteral("Change"));
    m_cmdHelp[size_t(i)]->setEnabled(!empty);
    QPalette p = name->palette();
    p.setColor(QPalette::Base, slot.Selected ? QColor(192, 255, 255) : QColor(Qt::white));
    // A darker red than pure red, to read on white and on cyan.
    p.setColor(QPalette::Text, m_changed[size_t(i)] ? QColor(0xc0, 0, 0) : QColor(Qt::black));
    name->setPalette(p);
    // Empty rows reset both colour boxes, since ColourResultRow can leave the vegetarian box as it
    // was.
    if (empty) {
        paint(m_txtSupType[size_t(i)], Qt::white);
        paint(m_txtVeg[size_t(i)], Qt::white);
    } else {
        ColourResultRow(i, slot.SupType, slot.Vegetarian);
    }
    // Run on every repaint, so the ? button always reflects the product now in the row.
    markSafety(i);
}

// Checks only this row's product against the patient's safety profile and marks the ? button by
// the worst finding. With no ingredient index or an empty row there are no findings, so the button
// gets no safety mark, no inline style and the plain tip.
void frmSurveySays2::markSafety(int i) {
    QPushButton* help = m_cmdHelp[size_t(i)];
    const QString product = m_rows[size_t(i)].Vit;
    const QList<SafetyFinding> findings = m_ingredients && !product.isEmpty()
                                              ? Interactions::Check(m_safety, {product}, *m_ingredients)
                                              : QList<SafetyFinding>{};
    const auto worst = Interactions::Worst(findings);
    QString mark;
    if (worst == InteractionSeverity::Avoid)
        mark = QStringLiteral("avoid");
    else if (worst == InteractionSeverity::Caution)
        mark = QStringLiteral("caution");
    // The property lets the style sheet match the mark, and the inline style below makes the
    // colour show even where the style sheet does not style buttons.
    help->setProperty("safety", mark);
    // Its own style: plain to see whatever the screen's style sheet says about buttons.
    help->setStyleSheet(mark == QLatin1String("avoid")     ? QStringLiteral("background-color: #c62828; color: white;")
                        : mark == QLatin1String("caution") ? QStringLiteral("background-color: #f9a825; color: black;")
                                                           : QString());
    help->setToolTip(findings.isEmpty() ? QStringLiteral("Click for Tips")
                                        : Interactions::FindingLines(findings) + QStringLiteral("\nClick ? for why."));
}

// supType 0 paints black, 1 blue and any other value white; vegetarian 1 paints green, 0 white,
// and any other value leaves the box unchanged.
void frmSurveySays2::ColourResultRow(int i, int supType, int vegetarian) {
    paint(m_txtSupType[size_t(i)], supType == 0   ? QColor(Qt::black)
                                   : supType == 1 ? QColor(Qt::blue)
                                                  : QColor(Qt::white));
    if (vegetarian == 1)
        paint(m_txtVeg[size_t(i)], QColor(0, 192, 0));
    else if (vegetarian == 0)
        paint(m_txtVeg[size_t(i)], Qt::white);
}

// Toggles the row's selection; an empty row is ignored even if the click arrives.
void frmSurveySays2::cmdselect_Click(int i) {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdSelect_click"), [&] {
        ScheduleSlot& slot = m_rows[size_t(i)];
        if (slot.Vit.isEmpty())
            return;
        slot.Selected = !slot.Selected;
        showRow(i);
    });
}

// ChangeSlotIndex is set in the shared supplements state before the browser opens. The browser
// runs modally; only its supplementChosen signal changes row i, so closing it without a choice
// leaves the row as it was.
void frmSurveySays2::cmdChange_Click(int i) {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdChange_Click"), [&] {
        m_context.supplements.ChangeSlotIndex = i;
        frmsupbrowse browser(m_context.services, m_context.db, CallerModes::SurveySays, m_context.patientVegetarian,
                             m_context.productSelection, this);
        connect(&browser, &frmsupbrowse::supplementChosen, this,
                [this, i](const CatalogueProduct& product) { putSupplement(i, product); });
        browser.exec();
    });
}

// A product chosen in the browser replaces the row, is selected at once and is marked changed, and
// its VitID is recorded as the last one chosen.
void frmSurveySays2::putSupplement(int i, const CatalogueProduct& product) {
    ScheduleSlot& slot = m_rows[size_t(i)];
    CopyCatalogueRow(slot, product);
    slot.Selected = true;
    m_changed[size_t(i)] = true;
    m_context.supplements.SelectedVitID = product.VitID;
    showRow(i);
}

// Shows the reference guide from the row's slot, with the name taken from the name box. When the
// patient has findings for this product, the clinical note becomes those findings, with the slot's
// own alert text added after a blank line if it has one.
void frmSurveySays2::cmdHelp_Click(int i) {
    const ScheduleSlot& slot = m_rows[size_t(i)];
    ReferenceGuideData guide;
    guide.name = m_txtsups[size_t(i)]->text();
    guide.description = slot.VitDesc;
    guide.pillsPerDose = slot.Numperday;
    guide.dosesPerDay = slot.Timesperday;
    guide.instructions = slot.Instructions;
    guide.vegetarian = slot.Vegetarian;
    guide.clinicalNote = slot.AlertText;
    if (m_ingredients && !slot.Vit.isEmpty()) {
        const QList<SafetyFinding> findings = Interactions::Check(m_safety, {slot.Vit}, *m_ingredients);
        if (!findings.isEmpty())
            guide.clinicalNote = QStringLiteral("For this patient:\n") + Interactions::FindingLines(findings, true) +
                                 (slot.AlertText.isEmpty() ? QString() : QStringLiteral("\n\n") + slot.AlertText);
    }
    guide.referenceText = slot.CrgInfo;
    guide.bottleSizes = slot.supbotquans;
    guide.timesOfDay = {slot.UA, slot.BF, slot.TenAM, slot.Lunch, slot.ThreePM, slot.Supper, slot.SevenPM, slot.BS};
    ShowReferenceGuide(m_context.services, this, guide);
}

// Checks in this order: at least one selected row, a confirmed note for each selected row with
// Alert set to 1, then, for a stored patient only, the interaction check on all selected products.
// Any refusal returns with the schedule slots untouched.
void frmSurveySays2::cmdOK_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdOK_Click"), [&] {
        if (std::none_of(m_rows.begin(), m_rows.end(), [](const ScheduleSlot& s) { return s.Selected; })) {
            m_context.services.messages.show(QStringLiteral("You must select a supplement to continue."),
                                             ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        // Every note is confirmed before anything is handed on; one cancelled note leaves
        // the schedule slots as they were and this screen open.
        for (const ScheduleSlot& slot : m_rows) {
            if (slot.Selected && slot.Alert == 1 &&
                !ConfirmClinicalNote(m_context.services, this, slot.Vit + QStringLiteral(" - ") + slot.AlertText))
                return;
        }
        if (m_context.patientId > 0) {
            QStringList chosen;
            for (const ScheduleSlot& slot : m_rows)
                if (slot.Selected)
                    chosen << slot.Vit;
            if (!Interactions::ConfirmProducts(m_context.services, m_context.db, m_context.patientId, chosen))
                return;
        }
        ScheduleSlotArray& target = m_context.supplements.ScheduleSlots;
        // The target is reset first, so any slot not written below is left at its default rather
        // than keeping an earlier schedule entry; unselected rows are copied too, with their
        // Selected flag.
        target = ScheduleSlotArray{};
        for (int i = 0; i < ResultRowCount; ++i) {
            target[size_t(i)] = m_rows[size_t(i)];
            target[size_t(i)].expdate = QDateTime();
        }
        // accept runs done, so the tally is cleared and the tables cleaned before
        // selectionComplete reaches its receivers.
        accept();
        emit selectionComplete();
    });
}

// Closes only when the user answers Yes to a question that defaults to No; Selection Complete goes
// through accept and skips this question.
void frmSurveySays2::reject() {
    // Escape, Alt+F4 or the window manager's close: the survey and any schedule stay as they
    // were, so only the choice made here would be lost, and the user is asked first.
    if (m_context.services.messages.askYesNoDefaultNo(
            QStringLiteral("Leave Survey Results without completing the selection? The supplements checked here "
                           "are not kept; the survey's answers and any schedule stay as they are."),
            QStringLiteral("Survey Results")))
        QDialog::reject();
}

// m_cleaned makes the tally clearing and table cleanup run only once, even if done is called
// again.
void frmSurveySays2::done(int result) {
    if (!m_cleaned) {
        m_cleaned = true;
        // The tally lives until this screen closes.
        m_context.analysis.clearTally();
        Clean_Tables(m_context.services, m_context.db, false, false, true, false);
    }
    QDialog::done(result);
}
