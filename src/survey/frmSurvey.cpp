/*
 * Shows a patient's symptom survey as tabs. There is one tab per group, a nested tab widget for
 * the six sub-groups of page "7", female and male pages, and a Total page for the five main
 * complaints. Each box writes its answer into the shared SurveyState as it is typed. leaveBox
 * steers the focus from group to group, stepping around the other sex's locked page. Quick Survey,
 * voice commands and the tablet all drive the same boxes, through GoToQuestion, synthetic key
 * presses or showTabletAnswer. A draft is written on each page change until save stores the
 * survey, and closeEvent asks before an unsaved survey is dropped.
 */
#include "survey/frmSurvey.h"

#include "controls/ScreenKit.h"
#include "controls/txtquestion.h"
#include "core/CallerModes.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "survey/SphinxVoice.h"
#include "survey/SurveyDraft.h"
#include "survey/SurveyGroups.h"
#include "survey/SurveyState.h"
#include "survey/SurveyStore.h"
#include "survey/VoiceCommand.h"
#include "survey/VoiceEngine.h"
#include "survey/frmQuickServ.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmSurvey");
constexpr int kQuestions = SurveyAnswers::QuestionCount;

// Indexed by page. Tabs "1" to "6", "8", "F" and "M" take their captions from here; "7" and
// "Total" are added with literal captions.
const char* const kTabCaptions[frmSurvey::PageCount] = {"1", "2", "3", "4", "5", "6", "7", "8", "F", "M", "Total"};
// Appended to the header text by setCaption when a page is shown.
const char* const kTabHeaders[frmSurvey::PageCount] = {" (Group One)",        " (Group Two)",   " (Group Three)",
                                                       " (Group Four)",       " (Group Five)",  " (Group Six)",
                                                       " (Group Seven)",      " (Group Eight)", " (Group Females Only)",
                                                       " (Group Males Only)", " (Group Totals)"};

QString tabCaption(int page) {
    return QString::fromLatin1(kTabHeaders[page]);
}

// The page (and for page "7" the sub-page) of an answer index.
struct Place {
    int page;
    int subPage; // -1 outside page "7"
};

// Walks to the first group whose last index is at or past the answer index. Groups 0 to 5 are
// pages 1 to 6, groups 6 to 11 are sub-pages A to F of page 7, and groups 12 to 14 are page index
// group − 5 (group 12 is page index 7, the "8" tab).
Place placeOf(int index) {
    int group = 0;
    while (group < GroupCount && index > SymptomGroups[group].last)
        ++group;
    if (group <= 5)
        return {group, -1};
    if (group <= 11)
        return {frmSurvey::Page7, group - 6};
    return {group - 5, -1}; // G8, GF, GM
}

// Returns -1 for an index that lies in no group.
int groupOf(int index) {
    for (int g = 0; g < GroupCount; ++g)
        if (index >= SymptomGroups[g].first && index <= SymptomGroups[g].last)
            return g;
    return -1;
}

// A group's boxes in two columns, each with its caption painted beside it: one widget instead
// of a label per question keeps the window quick to open.
class QuestionPanel : public QWidget {
public:
    // Creates a box for each answer index from first to last as a child and stores it in the
    // shared vector at that index. The captions are kept for painting. Row height and box width
    // are taken from the first box.
    QuestionPanel(int first, int last, const QStringList& captions, std::vector<txtquestion*>& boxes)
        : m_first(first), m_last(last) {
        for (int i = first; i <= last; ++i) {
            auto* b = new txtquestion(i, this);
            b->setAccessibleName(captions[i]);
            boxes[i] = b;
            m_captions << captions[i];
        }
        m_rowHeight = boxes[first]->sizeHint().height() + 4;
        m_boxWidth = boxes[first]->width();
    }
    // Always two 340-pixel columns wide, and as tall as the rows plus the top and bottom margins.
    QSize sizeHint() const override { return {2 * kColumnWidth, rows() * m_rowHeight + 2 * kMargin}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Places each box from its answer index, so the layout follows the panel's current width.
    void resizeEvent(QResizeEvent*) override {
        const auto kids = findChildren<txtquestion*>(QString(), Qt::FindDirectChildrenOnly);
        for (txtquestion* b : kids) {
            const QPoint cell = cellOf(b->answerIndex() - m_first);
            b->setGeometry(cell.x(), cell.y() + 2, m_boxWidth, m_rowHeight - 4);
        }
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const int columnWidth = width() / 2;
        const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("2222"));
        for (int k = 0; k < m_captions.size(); ++k) {
            const QPoint cell = cellOf(k);
            // The number in a column of its own, whatever blanks the caption file puts after it.
            const QString& caption = m_captions[k];
            // The leading number runs up to the first space. A caption with no space, or one
            // starting with a space, goes whole into the text column.
            const int gap = int(caption.indexOf(u' '));
            const QString number = gap > 0 ? caption.left(gap) : QString();
            const QString words = gap > 0 ? caption.mid(gap).trimmed() : caption;
            const int left = cell.x() + m_boxWidth + 8;
            p.drawText(QRect(left, cell.y(), numberWidth, m_rowHeight), Qt::AlignLeft | Qt::AlignVCenter, number);
            // The text column gets what is left of the half width after the box, the number column
            // and the gaps. Longer text is cut with an ellipsis.
            const QRect text(left + numberWidth + 6, cell.y(), columnWidth - m_boxWidth - numberWidth - 22,
                             m_rowHeight);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                       fontMetrics().elidedText(words, Qt::ElideRight, text.width()));
        }
    }

private:
    static constexpr int kColumnWidth = 340;
    static constexpr int kMargin = 8;
    // The left column takes the larger half: 11 questions give 6 rows, and 12 give 6 too.
    int rows() const { return (m_last - m_first + 2) / 2; }
    // Position k below rows() is row k of the left column, and the rest restart at row 0 on the
    // right. With 11 questions, k = 6 is the right column's first row.
    QPoint cellOf(int k) const {
        const int column = k < rows() ? 0 : 1;
        const int row = column == 0 ? k : k - rows();
        return {kMargin + column * (width() / 2), kMargin + row * m_rowHeight};
    }

    int m_first;
    int m_last;
    QStringList m_captions;
    int m_rowHeight;
    int m_boxWidth;
};

} // namespace

// m_boxes holds one slot per question; buildQuestionPages fills each slot it covers.
frmSurvey::frmSurvey(SurveyContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_lblmsg(new QLabel), m_lblSafety(new QLabel),
      m_boxes(kQuestions, nullptr) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Survey"));
    // A title bar with only a close button: no minimise, maximise or help buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_lblmsg->setObjectName(QStringLiteral("lblmsg"));
    m_lblmsg->setAlignment(Qt::AlignCenter);
    m_lblmsg->setStyleSheet(QStringLiteral("background: black; color: #00e000; font-size: 12pt; padding: 6px;"));

    m_cmdVoxima = ScreenKit::button(QStringLiteral("cmdVoxima"), QStringLiteral("Enable Voxima"));
    m_cmdVoxima->setCheckable(true);
    m_cmdHelpVoxima = ScreenKit::button(QStringLiteral("cmdHelpVoxima"), QStringLiteral("?"));
    m_cmdHelpVoxima->setMinimumWidth(0);
    m_cmdHelpVoxima->setFixedWidth(m_cmdHelpVoxima->fontMetrics().horizontalAdvance(QStringLiteral("??")) + 16);
    m_lblheard = new QLabel(VoiceCommand::NotListening);
    m_lblheard->setObjectName(QStringLiteral("lblheard"));
    m_cmdQS = ScreenKit::button(QStringLiteral("cmdQS"), QStringLiteral("Enable Quick Survey"));
    m_cmdQS->setCheckable(true);
    m_cmdNext = ScreenKit::button(QStringLiteral("cmdNext"), QStringLiteral("Next Question"));
    m_cmdNext->hide();
    m_cmdTablet = ScreenKit::button(QStringLiteral("cmdTablet"), QStringLiteral("Survey on a Tablet"));

    m_tbsurvey = new QTabWidget;
    m_tbsurvey->setObjectName(QStringLiteral("tbsurvey"));
    m_TBGroup7 = new QTabWidget;
    m_TBGroup7->setObjectName(QStringLiteral("TBGroup7"));
    // Tabs are added in page order, the question pages first and Total last.
    buildQuestionPages(QuestionCaptions(m_context.services.ProgramFolder));
    m_tbsurvey->addTab(buildTotalPage(), QStringLiteral("Total"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_cmdQS);
    top->addWidget(m_cmdTablet);
    top->addStretch();
    top->addWidget(m_lblheard);
    top->addWidget(m_cmdVoxima);
    top->addWidget(m_cmdHelpVoxima);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_lblmsg);
    m_lblSafety->setObjectName(QStringLiteral("lblSafety"));
    m_lblSafety->setWordWrap(true);
    m_lblSafety->setText(m_context.safetySummary);
    m_lblSafety->setVisible(!m_context.safetySummary.isEmpty());
    layout->addWidget(m_lblSafety);
    layout->addLayout(top);
    layout->addWidget(m_tbsurvey, 1);
    layout->addWidget(m_cmdNext, 0, Qt::AlignRight);

    // Opening
    SurveyState& survey = m_context.survey;
    // A survey opened for review keeps its changed flag; any other opening starts as unchanged.
    if (m_context.callerMode != CallerModes::ReviewSurv)
        survey.SurveyChanged = false;
    const bool female = m_context.patientSex == 2;
    // Only the page of the patient's own sex takes input. leaveBox steps around the other one.
    m_tbsurvey->widget(PageF)->setEnabled(female);
    m_tbsurvey->widget(PageM)->setEnabled(!female);
    loadAnswers();
    if (survey.SurveyViewOnly) {
        lockForViewing();
    } else {
        setCaption(tabCaption(Page1));
        // Typing starts at question 1, before the mouse ever moves.
        m_boxes[0]->setFocus(Qt::OtherFocusReason);
    }
    if (!m_context.voiceEntry) {
        m_cmdVoxima->setEnabled(false);
        m_cmdHelpVoxima->setEnabled(false);
        m_lblheard->setText(QStringLiteral("Pellora preferences disabled."));
    }

    // Only a click on the bar sets the caption here. Moves made in code set their own caption.
    connect(m_tbsurvey->tabBar(), &QTabBar::tabBarClicked, this, &frmSurvey::userChoseTab);
    // Each page change, on either tab widget, calls saveDraft, which decides whether there is
    // anything to write.
    connect(m_tbsurvey, &QTabWidget::currentChanged, this, [this] { saveDraft(); });
    connect(m_TBGroup7, &QTabWidget::currentChanged, this, [this] { saveDraft(); });
    connect(m_cmdQS, &QPushButton::toggled, this, &frmSurvey::cmdQS_Toggled);
    connect(m_cmdTablet, &QPushButton::clicked, this, &frmSurvey::tabletRequested);
    connect(m_cmdNext, &QPushButton::clicked, this, &frmSurvey::cmdNext_Click);
    connect(m_cmdHelpVoxima, &QPushButton::clicked, this, &frmSurvey::cmdHelpVoxima_Click);
    connect(m_cmdVoxima, &QPushButton::toggled, this, &frmSurvey::cmdVoxima_Toggled);
    // These buttons were created by buildTotalPage above, so they exist by the time they are
    // connected.
    connect(m_cmdSave, &QPushButton::clicked, this, &frmSurvey::cmdSave_Click);
    connect(m_cmdSaveReview, &QPushButton::clicked, this, &frmSurvey::cmdSaveReview_Click);
    connect(m_cmdSch, &QPushButton::clicked, this, &frmSurvey::cmdSch_Click);
    // Cancel goes through close, so the save question in closeEvent applies to it as well.
    connect(m_cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    ScreenKit::keyboard(this, m_cmdSave, m_cmdCancel);
}

frmSurvey::~frmSurvey() = default;

void frmSurvey::buildQuestionPages(const QStringList& captions) {
    // Each group page is one QuestionPanel over the group's index range, with a stretch below so
    // the panel keeps its height.
    auto panelPage = [&](int group) {
        auto* page = new QWidget;
        auto* box = new QVBoxLayout(page);
        box->setContentsMargins(4, 4, 4, 4);
        box->addWidget(new QuestionPanel(SymptomGroups[group].first, SymptomGroups[group].last, captions, m_boxes));
        box->addStretch();
        return page;
    };
    for (int g = 0; g <= 5; ++g)
        m_tbsurvey->addTab(panelPage(g), QString::fromLatin1(kTabCaptions[g]));
    const char* const subCaptions[] = {"A", "B", "C", "D", "E", "F"};
    for (int g = 6; g <= 11; ++g)
        m_TBGroup7->addTab(panelPage(g), QString::fromLatin1(subCaptions[g - 6]));
    auto* page7 = new QWidget;
    auto* page7Layout = new QVBoxLayout(page7);
    page7Layout->setContentsMargins(4, 4, 4, 4);
    page7Layout->addWidget(m_TBGroup7);
    m_tbsurvey->addTab(page7, QStringLiteral("7"));
    // Pages 8, F and M take captions 7 to 9 of kTabCaptions, hence g − 5.
    for (int g = 12; g <= 14; ++g)
        m_tbsurvey->addTab(panelPage(g), QString::fromLatin1(kTabCaptions[g - 5]));

    for (txtquestion* b : m_boxes) {
        // Typing is written straight into SurveyAnswers; the box only reports it.
        connect(b, &txtquestion::answerTyped, this,
                [this](int index, const QString& answer) { m_context.survey.SurveyAnswers.setAnswer(index, answer); });
        // A refused key puts the stored answer back, shows the answer rules, and returns the focus
        // to the box.
        connect(b, &txtquestion::answerRefused, this, [this](int index) {
            m_boxes[index]->showAnswer(m_context.survey.SurveyAnswers.answer(index));
            ErrorTrap::guard(m_context.services, QStringLiteral("Txtquestion.ctl"),
                             QStringLiteral("txtquestion_Validate"), [&] {
                                 m_context.services.messages.show(
                                     QStringLiteral("Please only enter answer using the following rules:\r"
                                                    "(1) for MILD symptoms\r(2) for MODERATE symptoms\r"
                                                    "(3) for SEVERE symptoms\r"
                                                    "Leave the mox BLANK if it does not apply to you!"),
                                     ErrorTrap::ProductTitle);
                                 m_boxes[index]->setFocus(Qt::OtherFocusReason);
                             });
        });
        connect(b, &txtquestion::leaving, this, &frmSurvey::leaveBox);
        // Every focusLost from a box marks the survey changed, whatever was typed in it.
        connect(b, &txtquestion::focusLost, this, [this] { m_context.survey.SurveyChanged = true; });
        // The last box to take the focus. Voice answers and focusForward act on it when no line
        // edit holds the focus.
        connect(b, &txtquestion::focusTaken, this, [this](int index) { m_focusIndex = index; });
    }
}

// Also creates the Save, Save for Review, Schedule and Cancel buttons, which the constructor
// connects afterwards.
QWidget* frmSurvey::buildTotalPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* instruction = new QLabel(QStringLiteral("Please list below the five main physical complaints that the "
                                                  "patient has in order of their importance."));
    instruction->setWordWrap(true);
    layout->addWidget(instruction);
    auto* grid = new QGridLayout;
    const char* const names[] = {"Txtp1", "txtp2", "txtp3", "txtp4", "txtp5"};
    for (int k = 0; k < 5; ++k) {
        auto* line = new QLineEdit;
        line->setObjectName(QLatin1String(names[k]));
        line->setAccessibleName(QStringLiteral("Main complaint %1").arg(k + 1));
        line->setMaxLength(255);
        m_complaints[k] = line;
        auto* lookUp = ScreenKit::button(QStringLiteral("cmdprotocol%1").arg(k), QStringLiteral("Look up protocol"));
        // Enabled only while its complaint line has text; textChanged and loadAnswers keep this up
        // to date.
        lookUp->setEnabled(false);
        m_cmdprotocol[k] = lookUp;
        auto* attached = new QLabel;
        attached->setObjectName(QStringLiteral("lblprotocol%1").arg(k));
        attached->setWordWrap(true);
        attached->setTextFormat(Qt::PlainText);
        // Hidden until showComplaintProtocols has protocol text for this complaint.
        attached->hide();
        m_lblprotocol[k] = attached;
        grid->addWidget(new QLabel(QStringLiteral("%1.").arg(k + 1)), 2 * k, 0);
        grid->addWidget(line, 2 * k, 1);
        grid->addWidget(lookUp, 2 * k, 2);
        grid->addWidget(attached, 2 * k + 1, 1, 1, 2);
        // Return moves down the complaints as it moves through the answers; after the last
        // one it stops on "Save and Continue", so a Return too many saves nothing.
        ScreenKit::returnRuns(line, [this, k] {
            if (k < 4)
                m_complaints[k + 1]->setFocus(Qt::TabFocusReason);
            else
                m_cmdSave->setFocus(Qt::TabFocusReason);
        });
        // Each edit is stored as complaint k at once, and the lookup button follows whether the
        // line is empty.
        connect(line, &QLineEdit::textChanged, this, [this, k](const QString& text) {
            m_cmdprotocol[k]->setEnabled(!text.isEmpty());
            m_context.survey.SurveyAnswers.setComplaint(k, text);
        });
        connect(lookUp, &QPushButton::clicked, this, [this, k] {
            const QString text = m_complaints[k]->text();
            if (text.isEmpty()) {
                m_context.services.messages.show(QStringLiteral("Please enter a symptom and then click search."),
                                                 ErrorTrap::ProductTitle, MsgIcon::Information);
                m_complaints[k]->setFocus();
                return;
            }
            // The complaint index is left in the shared state before the request goes out.
            m_context.survey.ComplaintIndex = k;
            emit protocolLookupRequested(k, text);
        });
    }
    layout->addLayout(grid);
    layout->addStretch();
    m_cmdSave = ScreenKit::button(QStringLiteral("cmdSave"), QStringLiteral("Save and Continue"));
    m_cmdSaveReview = ScreenKit::button(QStringLiteral("cmdSaveReview"), QStringLiteral("Save for Clinician Review"));
    m_cmdSch = ScreenKit::button(QStringLiteral("cmdSch"), QStringLiteral("View Schedule"));
    m_cmdSch->setEnabled(false);
    m_cmdCancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    layout->addLayout(ScreenKit::buttonRow({m_cmdSave, m_cmdSaveReview, m_cmdSch, m_cmdCancel}));
    return page;
}

void frmSurvey::loadAnswers() {
    // Shown as stored: the boxes report only what the user types, so nothing here counts as
    // typing or as leaving a box.
    const SurveyAnswers& survey = m_context.survey.SurveyAnswers;
    for (int i = 0; i < kQuestions; ++i)
        m_boxes[i]->showAnswer(survey.answer(i));
    for (int k = 0; k < 5; ++k) {
        // Blocked so that restoring the text neither stores the complaint again nor runs the
        // textChanged handler; the button state is set here by hand.
        const QSignalBlocker quiet(m_complaints[k]);
        m_complaints[k]->setText(survey.complaint(k));
        m_cmdprotocol[k]->setEnabled(!survey.complaint(k).isEmpty());
    }
    showComplaintProtocols();
}

// Locks pages 1 through M and the complaint lines. The Total page's buttons stay usable.
void frmSurvey::lockAnswers() {
    m_cmdTablet->setEnabled(false);
    for (QLineEdit* line : m_complaints)
        line->setEnabled(false);
    for (int page = Page1; page <= PageM; ++page)
        m_tbsurvey->widget(page)->setEnabled(false);
}

void frmSurvey::lockForViewing() {
    // Marked as saved, so closing asks nothing and saveDraft writes nothing.
    m_surveySaved = true;
    const bool review = m_context.callerMode == CallerModes::ReviewSurv;
    // A survey saved for review is completed from here; a completed one is only looked at.
    m_cmdSave->setEnabled(review);
    m_cmdSaveReview->setEnabled(false);
    lockAnswers();
    // Whose survey, and from when: a stored survey is looked at long after it was taken.
    m_context.headerText = QStringLiteral("Survey Locked View Only");
    if (!m_context.patientName.isEmpty()) {
        m_context.headerText += QStringLiteral(" - ") + m_context.patientName;
        setWindowTitle(QStringLiteral("Survey for ") + m_context.patientName);
    }
    QDate taken;
    try {
        // No id means no stored survey, so no date is looked up.
        if (m_context.survey.CurrentSurveyId > 0)
            taken = DateText::dayOf(m_context.db
                                        .scalar(QStringLiteral("SELECT Surv_Dat FROM Survey WHERE Sur_ID = ?"),
                                                {m_context.survey.CurrentSurveyId})
                                        .toString());
    } catch (const AppError&) {
        // The answers are already on screen; the date is only a label.
    }
    // A date that is missing or unreadable simply leaves the date off; a valid one is shown in the
    // locale's short format.
    if (taken.isValid())
        m_context.headerText += QStringLiteral(" - ") + QLocale().toString(taken, QLocale::ShortFormat);
    m_tbsurvey->setCurrentIndex(PageTotal);
    // setCaption must run after headerText changes, since the label text is rebuilt only there.
    setCaption(tabCaption(PageTotal));
}

void frmSurvey::enableViewSchedule() {
    m_cmdSch->setEnabled(true);
}

void frmSurvey::disableViewSchedule() {
    m_cmdSch->setEnabled(false);
}

void frmSurvey::setCaption(const QString& caption) {
    m_caption = caption;
    // For example, a locked survey on the Total page reads "Survey Locked View Only - <name> -
    // <date> (Group Totals)".
    m_lblmsg->setText(m_context.headerText + caption);
}

QString frmSurvey::header() const {
    return m_lblmsg->text();
}

QString frmSurvey::safetySummary() const {
    return m_lblSafety->text();
}

int frmSurvey::currentPage() const {
    return m_tbsurvey->currentIndex();
}

int frmSurvey::currentSubPage() const {
    return m_TBGroup7->currentIndex();
}

void frmSurvey::userChoseTab(int page) {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("Tbsurvey_Click"), [&] {
        // tabBarClicked reports -1 for a click on no tab, so the page is checked before indexing
        // kTabHeaders.
        if (page >= 0 && page < PageCount)
            setCaption(tabCaption(page));
    });
}

void frmSurvey::chooseTab(int page) {
    m_tbsurvey->setCurrentIndex(page);
    // Sets the caption as a click would; moving the tab alone leaves the caption unchanged.
    userChoseTab(page);
}

void frmSurvey::showQuestion(int index, const QString& caption, bool changeCaption) {
    const Place place = placeOf(index);
    // The page, and for page 7 the sub-page, is brought up before the box on it is focused.
    m_tbsurvey->setCurrentIndex(place.page);
    if (place.subPage >= 0)
        m_TBGroup7->setCurrentIndex(place.subPage);
    if (changeCaption)
        setCaption(caption);
    m_boxes[index]->setFocus(Qt::OtherFocusReason);
}

void frmSurvey::GoToQuestion(int n) {
    // n is the question number, one more than the index, so question 1 is box 0. An out-of-range
    // number, such as the 0 that a non-numeric entry parses to, does nothing.
    if (n < 1 || n > kQuestions)
        return;
    const int index = n - 1;
    const Place place = placeOf(index);
    showQuestion(index, tabCaption(place.page), true);
}

void frmSurvey::leaveBox(int index, bool forward) {
    const bool female = m_context.patientSex == 2;
    const int group = groupOf(index);
    if (!forward) {
        if (index == 0)
            return;
        // For a male patient, going back from the first GM box lands on the last G8 box instead of
        // the locked F page.
        int target = index - 1;
        // Back over the page of the other sex, which is locked.
        if (groupOf(target) == GroupIndexOf("GM") && female)
            target = SymptomGroups[GroupIndexOf("GF")].last;
        if (groupOf(target) == GroupIndexOf("GF") && !female)
            target = SymptomGroups[GroupIndexOf("G8")].last;
        const Place place = placeOf(target);
        // The caption changes only when the move crosses to another page.
        showQuestion(target, tabCaption(place.page), placeOf(index).page != place.page);
        return;
    }
    // Within a group, forward is simply the next box, and the caption stays.
    if (index < SymptomGroups[group].last) {
        m_boxes[index + 1]->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The last box of a group: the window moves on.
    const int g7a = GroupIndexOf("G7a");
    const int g8 = GroupIndexOf("G8");
    // After G8 comes the page of the patient's own sex.
    if (group == g8) {
        const int next = female ? GroupIndexOf("GF") : GroupIndexOf("GM");
        showQuestion(SymptomGroups[next].first,
                     female ? QStringLiteral(" (Group Female Only)") : QStringLiteral(" (Group Male Only)"), true);
    } else if (group == GroupIndexOf("GF") || group == GroupIndexOf("GM")) {
        // After the sex page comes the Total page, with the focus on the first complaint.
        m_tbsurvey->setCurrentIndex(PageTotal);
        setCaption(tabCaption(PageTotal));
        m_complaints[0]->setFocus(Qt::OtherFocusReason);
    } else if (group > g7a && group < g8) {
        // From one sub-page of page "7" to the next, or on to page "8".
        const int next = SymptomGroups[group + 1].first;
        // Sub-pages share page 7's caption, so it changes only when leaving the last sub-page for
        // page "8".
        showQuestion(next, tabCaption(placeOf(next).page), group + 1 == g8);
    } else {
        // Every other group moves to the next group's first box and sets that box's page caption.
        const int next = SymptomGroups[group + 1].first;
        showQuestion(next, tabCaption(placeOf(next).page), true);
    }
}

void frmSurvey::saveDraft() {
    const SurveyState& survey = m_context.survey;
    // Nothing is written once the survey is saved, while only viewing, or before any answer
    // exists.
    if (m_surveySaved || survey.SurveyViewOnly || survey.SurveyAnswers.isEmpty())
        return;
    // "Started" is when typing began (or the resumed draft's start), read once, not per page.
    if (!m_draftStarted) {
        const auto earlier = SurveyDrafts::load(m_context.services.DraftFolder, m_context.patientId);
        m_draftStarted = earlier ? earlier->started : m_context.services.clock.now();
    }
    SurveyDraft draft;
    draft.patientId = m_context.patientId;
    draft.patientName = m_context.patientName;
    // A draft names no stored survey.
    draft.surveyId = 0;
    draft.started = *m_draftStarted;
    draft.answers = survey.SurveyAnswers;
    SurveyDrafts::save(m_context.services.DraftFolder, draft);
}

bool frmSurvey::save(bool forReview) {
    SurveyState& survey = m_context.survey;
    Services& s = m_context.services;
    try {
        // Only PatientGone is handled here; any other exception goes on to the caller.
        SaveSurvey(m_context.db, s.clock.now(), m_context.patientId, survey, survey.SurveyViewOnly, forReview);
    } catch (const PatientGone& gone) {
        // Nothing is lost: the answers stay on screen and in the draft, and closing asks again.
        saveDraft();
        s.messages.show(gone.description(), ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        return false;
    }
    // From here on saveDraft writes nothing and closing asks no question, so the draft is removed
    // for good.
    m_surveySaved = true;
    SurveyDrafts::remove(s.DraftFolder, m_context.patientId);
    emit surveyStored();
    return true;
}

void frmSurvey::showTabletAnswer(int answerIndex) {
    if (answerIndex < 0 || answerIndex >= kQuestions)
        return;
    txtquestion* b = m_boxes[answerIndex];
    // The tablet's answer is already in SurveyAnswers; this only redisplays it. The text is
    // reselected if the box has the focus, so the next key replaces it.
    b->showAnswer(m_context.survey.SurveyAnswers.answer(answerIndex));
    if (b->hasFocus())
        b->selectAll();
    // The survey is marked changed, as a box the user left would mark it.
    m_context.survey.SurveyChanged = true;
}

void frmSurvey::cmdSave_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdSave_Click"), [&] {
        if (!save(false))
            return;
        m_cmdSch->setEnabled(true);
        m_cmdSave->setEnabled(false);
        // Set only after a successful save, since the early return above skips it.
        if (m_context.callerMode == CallerModes::ReviewSurv)
            m_context.survey.SurveyViewOnly = false; // counts as new for the next step
        m_cmdSaveReview->setEnabled(false);
        // Stored and scored: an answer changed now would be on screen but in no store.
        lockAnswers();
        // Goes straight on to the schedule, which is now enabled.
        cmdSch_Click();
    });
}

void frmSurvey::cmdSaveReview_Click() {
    // Carries the outcome out of the guard, so the window closes only after a successful save. By
    // then m_surveySaved is set, and closeEvent asks nothing.
    bool saved = false;
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdSaveReview_Click"), [&] {
        if (!save(true))
            return;
        saved = true;
        m_cmdSch->setEnabled(false);
        m_cmdSave->setEnabled(false);
        m_cmdSaveReview->setEnabled(false);
        emit printForReviewRequested();
    });
    if (saved)
        close();
}

void frmSurvey::cmdSch_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdsch_Click"),
                     [&] { emit viewScheduleRequested(); });
}

void frmSurvey::cmdHelpVoxima_Click() {
    m_context.services.messages.show(
        QStringLiteral("Voxima enables you to speak to your computer and have the results entered in to the program "
                       "for you.  All you need is a microphone attached to your computer.\r\r"
                       "Commands Allowed:\r1, 2 or 3 - for survey entry\rSkip 1 - 5 - to skip up to 5 questions\r"
                       "Go to <Question Number> - to go to a specific question\rGo to totals - to go to the totals "
                       "page"),
        QStringLiteral("Tip"), MsgIcon::Information);
}

void frmSurvey::setVoiceEngine(VoiceEngine* engine) {
    // Drops every connection from the previous engine, so its phrases no longer reach this screen.
    if (m_voice)
        disconnect(m_voice, nullptr, this, nullptr);
    m_voice = engine;
    // The menu handle is 0 until registration stores a new one.
    m_voiceMenu = 0;
    if (!m_voice)
        return;
    connect(m_voice, &VoiceEngine::phraseRecognized, this,
            [this](const QString& phrase) { VoiceCommand::PhraseRecognized(*this, phrase); });
    connect(m_voice, &VoiceEngine::listeningFailed, this, [this](const QString& reason) {
        m_context.services.messages.show(reason, ErrorTrap::ProductTitle, MsgIcon::Exclamation);
        m_cmdVoxima->setChecked(false);
    });
    // Registration runs only when the context allows voice entry. A failed or refused install
    // leaves the engine connected but without commands.
    if (m_context.voiceEntry)
        VoiceCommand::CreateVoiceCommands(*this);
}

QString frmSurvey::heardText() const {
    return m_lblheard->text();
}

void frmSurvey::setHeardText(const QString& text) {
    m_lblheard->setText(text);
}

void frmSurvey::cmdVoxima_Toggled(bool on) {
    // On: the heard label is blanked and listening starts on the registered menu. Off: listening
    // stops first, then the label shows Not Listening.
    m_cmdVoxima->setText(on ? QStringLiteral("Disable Voxima") : QStringLiteral("Enable Voxima"));
    if (on) {
        VoiceCommand::UpdateHeardLabel(*this, QStringLiteral(" "));
        if (m_voice)
            m_voice->startListening(m_voiceMenu);
    } else {
        if (m_voice)
            m_voice->stopListening(m_voiceMenu);
        VoiceCommand::UpdateHeardLabel(*this, VoiceCommand::NotListening);
    }
}

void frmSurvey::answerByVoice(const QString& answer) {
    txtquestion* b = m_boxes[m_focusIndex];
    // Ignored when the box is disabled, hidden (a locked page or another tab), or its window is
    // blocked.
    if (!b->isEnabled() || !b->isVisibleTo(this) || !b->window()->isEnabled())
        return;
    // Through the box's own key handling, so it checks the answer and moves on as typing does.
    b->setFocus(Qt::OtherFocusReason);
    b->selectAll();
    // Key_0 plus the digit gives Key_1 to Key_3 for the three answer phrases, with the digit as
    // the event text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + answer.toInt(), Qt::NoModifier, answer);
    QCoreApplication::sendEvent(b, &press);
}

void frmSurvey::focusForward(int times) {
    for (int k = 0; k < times; ++k) {
        // From the box or complaint line being filled in, not from the voice button just pressed.
        QWidget* from = qobject_cast<QLineEdit*>(focusWidget());
        if (!from)
            from = m_boxes[m_focusIndex];
        // Each pass sends one Tab from wherever the focus is now, so n passes step n widgets along
        // the tab order.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(from, &tab);
    }
}

void frmSurvey::showTotals() {
    m_tbsurvey->setCurrentIndex(PageTotal);
    setCaption(tabCaption(PageTotal));
    m_complaints[0]->setFocus(Qt::OtherFocusReason);
}

bool frmSurvey::offerVoiceInstall() {
    // Returns whether to try registration again; No disables both voice buttons for this window.
    Services& s = m_context.services;
    if (!s.messages.askYesNo(QStringLiteral("Voice has not been installed.  Would you like to install now?"),
                             ErrorTrap::ProductTitle, MsgIcon::Question)) {
        m_cmdVoxima->setEnabled(false);
        m_cmdHelpVoxima->setEnabled(false);
        return false;
    }
    // Installing needs the system's package manager; the check runs again once this is read.
    s.messages.show(QStringLiteral("Voxima uses the speech recogniser of your system.  Install the packages %1 "
                                   "with your package manager, for example:\r\r    sudo apt install %1\r\r"
                                   "then choose OK.")
                        .arg(VoicePackages),
                    ErrorTrap::ProductTitle, MsgIcon::Information);
    return true;
}

void frmSurvey::cmdQS_Toggled(bool on) {
    // Unchecking only hides Next; checking opens the Quick Survey dialog modally.
    if (!on) {
        m_cmdNext->hide();
        adjustSize();
        return;
    }
    frmQuickServ quick(m_context.services, m_context.patientSex, this);
    quick.exec();
    if (!quick.quickListAccepted()) {
        // Signals are blocked so that unchecking does not run this slot again.
        const QSignalBlocker quiet(m_cmdQS);
        m_cmdQS->setChecked(false);
        m_cmdNext->hide();
        return;
    }
    startQuickSurvey(quick.quickList());
}

void frmSurvey::startQuickSurvey(const QStringList& list) {
    m_quickList = list;
    // The run starts at the first entry, and Next jumps there at once.
    m_quickStep = 0;
    {
        const QSignalBlocker quiet(m_cmdQS);
        m_cmdQS->setChecked(true);
    }
    m_cmdNext->show();
    m_cmdNext->setEnabled(true);
    cmdNext_Click();
}

void frmSurvey::cmdNext_Click() {
    // After all sixty entries, Next is disabled.
    if (m_quickStep >= m_quickList.size()) {
        m_cmdNext->setEnabled(false);
        return;
    }
    const QString entry = m_quickList[m_quickStep];
    // The boxes fill in order, so the first empty entry ends the run on the Total page.
    if (!entry.isEmpty()) {
        GoToQuestion(entry.toInt());
    } else {
        m_cmdNext->setEnabled(false);
        m_tbsurvey->setCurrentIndex(PageTotal);
        setCaption(tabCaption(PageTotal));
        m_complaints[0]->setFocus(Qt::OtherFocusReason);
    }
    ++m_quickStep;
}

void frmSurvey::showComplaintProtocols() {
    for (int k = 0; k < SurveyAnswers::ComplaintCount; ++k) {
        QString vits = m_context.survey.ComplaintProtocols[size_t(k)].trimmed();
        // CR is removed before LF becomes ", ", so "A\r\nB" shows as "A, B".
        vits.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QStringLiteral(", "));
        m_lblprotocol[k]->setText(QStringLiteral("Protocol added for print: ") + vits);
        m_lblprotocol[k]->setVisible(!vits.isEmpty());
    }
}

// Escape and other rejects go through close, so closeEvent's save question applies.
void frmSurvey::reject() {
    close();
}

void frmSurvey::closeEvent(QCloseEvent* event) {
    // A screen open over this one (results, protocol finder) lives in its opener's frame:
    // this window goes only once that screen has closed.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this && isAncestorOf(modal)) {
        event->ignore();
        return;
    }
    // Set to false inside the guard when the window must stay open.
    bool closing = true;
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("Form_Unload"), [&] {
        // The optional close check can keep the window open before any save question is asked.
        if (m_closeCheck && !m_closeCheck()) {
            closing = false;
            return;
        }
        if (m_surveySaved)
            return;
        // Yes keeps the window open on the Total page with Save focused. No discards the survey
        // and its draft.
        if (m_context.services.messages.askYesNo(QStringLiteral("Do you want to save this survey?"),
                                                 ErrorTrap::ProductTitle, MsgIcon::Question)) {
            closing = false;
            m_tbsurvey->setCurrentIndex(PageTotal);
            setCaption(tabCaption(PageTotal));
            m_cmdSave->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Discarded on purpose: nothing to offer back later.
        SurveyDrafts::remove(m_context.services.DraftFolder, m_context.patientId);
    });
    if (!closing) {
        event->ignore();
        return;
    }
    // Only a window that really closes gives its voice commands back.
    if (m_voice) {
        if (m_cmdVoxima->isChecked())
            m_voice->stopListening(m_voiceMenu);
        m_voice->releaseMenu(m_voiceMenu);
    }
    // Not QDialog's own handler: it would reject() and so come back here.
    event->accept();
}
