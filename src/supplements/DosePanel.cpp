/*
 * Builds and drives the dosage editor for one supplement: bottle count and size, pills per dose,
 * doses per day, eight time-of-day boxes, free-text instructions and a read-only refill date.
 * Loading a ScheduleSlot fills the widgets with m_loading set, which keeps their change handlers
 * quiet; afterwards it replays the pill and dose handlers once. Later edits rewrite the
 * instruction text through DoseCalc and work out the refill date again. The time-of-day total
 * check runs only while m_armed is set, which load turns on and clear turns off. store validates
 * in a fixed order and writes the slot only when every step passes.
 */
#include "supplements/DosePanel.h"

#include "controls/ScreenKit.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "supplements/DoseCalc.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Bounds shared by the three DoseSpin boxes, so zero pills, doses or bottles cannot be entered.
constexpr int kSpinMin = 1;
constexpr int kSpinMax = 100;

// Object name and caption of one time-of-day box, both read into QStrings as Latin-1.
struct TimeOfDay {
    const char* objectName;
    const char* caption;
};
// Left to right on the screen, and the order of the slot's fields UA ... BS.
constexpr TimeOfDay kTimes[8] = {{"txtUA", "Upon Arising"}, {"txtBreakfast", "Breakfast"}, {"txt10am", "10 A.M."},
                                 {"txtlunch", "Lunch"},     {"txt3pm", "3 P.M."},          {"txtSupper", "Supper"},
                                 {"txt7pm", "7 P.M."},      {"txtBS", "Before Sleep"}};

// Member pointers to the slot's eight time fields in the same order as kTimes, so index i joins
// box i to its field in both load and store; reordering one list without the other sends each time
// to the wrong field.
std::array<QString ScheduleSlot::*, 8> timeFields() {
    return {&ScheduleSlot::UA,      &ScheduleSlot::BF,     &ScheduleSlot::TenAM,   &ScheduleSlot::Lunch,
            &ScheduleSlot::ThreePM, &ScheduleSlot::Supper, &ScheduleSlot::SevenPM, &ScheduleSlot::BS};
}

// The label's mnemonic, the letter after &, moves the focus to the buddy field.
QLabel* caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

DoseSpin::DoseSpin(const QString& objectName, QWidget* parent) : QSpinBox(parent) {
    setObjectName(objectName);
    setRange(kSpinMin, kSpinMax);
    setSingleStep(1);
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(64);
    // A typed number counts once it is complete, not digit by digit.
    setKeyboardTracking(false);
    // Seeds the remembered value so the first userChanged reports the right "before".
    m_last = value();
    // m_last follows every change, the program's included, so "before" is always the value just
    // replaced; only changes outside setByProgram are announced.
    connect(this, &QSpinBox::valueChanged, this, [this](int v) {
        const int before = m_last;
        m_last = v;
        if (!m_program)
            emit userChanged(before, v);
    });
}

void DoseSpin::setByProgram(int value) {
    // The flag silences only userChanged; valueChanged still fires, so its listeners must guard
    // themselves (DosePanel uses m_loading).
    m_program = true;
    setValue(value);
    m_program = false;
}

BottleSizeBox::BottleSizeBox(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("cboBotcount"));
    setEditable(false);
    setMinimumWidth(90);
}

void BottleSizeBox::showPopup() {
    // Emitted before the base class shows the list, so a receiver can refill the list first.
    emit aboutToOpen();
    QComboBox::showPopup();
}

TimeOfDayBox::TimeOfDayBox(const QString& objectName, QWidget* parent) : QLineEdit(QStringLiteral("0"), parent) {
    setObjectName(objectName);
    setAlignment(Qt::AlignCenter);
    setMaxLength(3);
    // Digits only, up to three; the empty string also passes, and DosePanel puts a 0 back whenever
    // a box is emptied.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\d{0,3})")), this));
    setFixedWidth(64);
}

void TimeOfDayBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // After the mouse press that gave the focus has placed the cursor.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

DosePanel::DosePanel(Services& s, bool withBottles, QWidget* parent)
    : QWidget(parent), m_services(s), m_withBottles(withBottles), m_cboBotcount(new BottleSizeBox),
      m_txtsupnum(new DoseSpin(QStringLiteral("txtsupnum"))),
      m_txttimesperday(new DoseSpin(QStringLiteral("txttimesperday"))), m_txtexpiredate(new QLineEdit),
      m_txtSupInstructions(new QPlainTextEdit) {
    setObjectName(QStringLiteral("DosePanel"));
    m_txtexpiredate->setObjectName(QStringLiteral("txtexpiredate"));
    m_txtexpiredate->setReadOnly(true);
    m_txtexpiredate->setFocusPolicy(Qt::NoFocus);
    m_txtexpiredate->setMinimumWidth(170);
    m_txtSupInstructions->setObjectName(QStringLiteral("txtSupInstructions"));
    m_txtSupInstructions->setTabChangesFocus(true);
    m_txtSupInstructions->setMinimumHeight(70);

    // Row 0 holds the captions and row 1 the fields, one column per field; addField moves the
    // column on.
    auto* numbers = new QGridLayout;
    numbers->setHorizontalSpacing(14);
    int column = 0;
    auto addField = [&](const QString& text, QWidget* field) {
        numbers->addWidget(caption(text, field), 0, column);
        numbers->addWidget(field, 1, column);
        ++column;
    };
    // Without bottles, m_txtNumofBots stays null, no column is added for it, and bottles() answers
    // 1.
    if (m_withBottles) {
        m_txtNumofBots = new DoseSpin(QStringLiteral("txtNumofBots"));
        addField(QStringLiteral("# of &Bottles"), m_txtNumofBots);
    }
    addField(QStringLiteral("Bottle &Count"), m_cboBotcount);
    addField(QStringLiteral("# &Pills"), m_txtsupnum);
    addField(QStringLiteral("X Per &Day"), m_txttimesperday);
    addField(QStringLiteral("Refill Date"), m_txtexpiredate);
    // The stretch after the last field keeps the fields packed to the left.
    numbers->setColumnStretch(column, 1);

    auto* timesBox = new QGroupBox(QStringLiteral("Times of day"));
    auto* timesGrid = new QGridLayout(timesBox);
    // Each box is kept in m_times at its kTimes index; every text change, typed or set, reaches
    // onTimeChanged.
    for (int i = 0; i < 8; ++i) {
        auto* box = new TimeOfDayBox(QString::fromLatin1(kTimes[i].objectName));
        m_times[size_t(i)] = box;
        auto* label = caption(QString::fromLatin1(kTimes[i].caption), box);
        label->setAlignment(Qt::AlignCenter);
        timesGrid->addWidget(label, 0, i, Qt::AlignHCenter);
        timesGrid->addWidget(box, 1, i, Qt::AlignHCenter);
        connect(box, &QLineEdit::textChanged, this, [this, box] { onTimeChanged(box); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(numbers);
    if (m_withBottles) {
        m_wizardButton =
            ScreenKit::button(QStringLiteral("ISButtonLW1"), QStringLiteral("&How Many Bottles Do I Need?"));
        auto* row = new QHBoxLayout;
        row->addWidget(m_wizardButton);
        row->addStretch();
        layout->addLayout(row);
        // The button only re-emits its click as bottleWizardRequested.
        connect(m_wizardButton, &QPushButton::clicked, this, &DosePanel::bottleWizardRequested);
    }
    layout->addWidget(timesBox);
    layout->addWidget(caption(QStringLiteral("&Instructions"), m_txtSupInstructions));
    layout->addWidget(m_txtSupInstructions, 1);

    connect(m_cboBotcount, &BottleSizeBox::aboutToOpen, this, [this] {
        // The catalogue's sizes again; the size chosen stays chosen when it is one of them.
        const QString chosen = m_cboBotcount->currentText();
        // m_loading keeps the index changes made by clear and refill from each running FigureDate;
        // it runs once, after the choice is restored.
        m_loading = true;
        fillSizes();
        // findText gives -1 when the earlier choice, such as a slot's own appended size, is not
        // among the catalogue's sizes. No size is then chosen, and FigureDate keeps the last date.
        m_cboBotcount->setCurrentIndex(m_cboBotcount->findText(chosen));
        m_loading = false;
        FigureDate();
    });
    connect(m_cboBotcount, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            FigureDate();
    });
    // These fire for program changes too; the handlers return early while m_loading is set.
    connect(m_txtsupnum, &QSpinBox::valueChanged, this, &DosePanel::onPillsChanged);
    connect(m_txttimesperday, &QSpinBox::valueChanged, this, &DosePanel::onDosesChanged);
    if (m_txtNumofBots) {
        connect(m_txtNumofBots, &QSpinBox::valueChanged, this, [this] {
            if (!m_loading)
                FigureDate();
        });
        // Only user changes of the bottle count rewrite the instructions, from the old number to
        // the new one; setByProgram calls do not.
        connect(m_txtNumofBots, &DoseSpin::userChanged, this, [this](int before, int after) {
            m_txtSupInstructions->setPlainText(
                DoseCalc::ReplaceBottles(m_txtSupInstructions->toPlainText(), before, after));
        });
    }
}

void DosePanel::fillSizes() {
    // An unreadable size list leaves the box empty; load warns about that separately.
    m_cboBotcount->clear();
    const std::optional<QList<int>> sizes = DoseCalc::BottleSizes(m_supbotquans);
    if (!sizes)
        return;
    // Items go in the reverse of the order BottleSizes returns them.
    for (auto it = sizes->crbegin(); it != sizes->crend(); ++it)
        m_cboBotcount->addItem(QString::number(*it));
}

void DosePanel::load(const ScheduleSlot& slot) {
    // m_loading silences every change handler while the widgets are filled, so nothing is worked
    // out from half-loaded values.
    m_loading = true;
    m_supbotquans = slot.supbotquans;
    m_productName = slot.Vit;
    // A refill date from the previous supplement must not survive; only this slot's inputs may
    // produce one.
    m_refill.reset();
    m_txtexpiredate->clear();
    fillSizes();
    if (!DoseCalc::BottleSizes(slot.supbotquans))
        m_services.messages.show(QStringLiteral("The bottle sizes of \"%1\" in the supplement catalogue cannot be "
                                                "read (\"%2\"). Please correct them in supplement maintenance.")
                                     .arg(slot.Vit, slot.supbotquans),
                                 ErrorTrap::ProductTitle, MsgIcon::Exclamation);
    // The slot's own size is appended and chosen as the last item even when the list already holds
    // it or is empty.
    m_cboBotcount->addItem(QString::number(slot.BotCount));
    m_cboBotcount->setCurrentIndex(m_cboBotcount->count() - 1);
    // A loaded slot always shows one bottle.
    if (m_txtNumofBots)
        m_txtNumofBots->setByProgram(1);
    m_txtsupnum->setByProgram(slot.Numperday);
    m_txttimesperday->setByProgram(slot.Timesperday);
    const auto fields = timeFields();
    for (int i = 0; i < 8; ++i) {
        const QString text = slot.*fields[size_t(i)];
        // Blank or whitespace-only fields show as 0; other fields are shown trimmed.
        m_times[size_t(i)]->setText(text.trimmed().isEmpty() ? QStringLiteral("0") : text.trimmed());
    }
    m_txtSupInstructions->setPlainText(slot.Instructions);
    m_loading = false;
    // The instructions follow the dosage shown, as if the user had set it.
    onPillsChanged(m_txtsupnum->value());
    onDosesChanged(m_txttimesperday->value());
    // Arming here means later edits in the time boxes are checked; the replayed handlers above do
    // not check the times.
    m_armed = true;
    // A catalogue default over the limit is said once, not once per box.
    CheckScheduleTotals(m_times[0]);
}

bool DosePanel::store(ScheduleSlot& slot) {
    // When the panel is not armed, this check answers false with no message, so store refuses.
    if (!CheckScheduleTotals(m_times[0]))
        return false;
    // No chosen index or a non-numeric size stops the save, with a message and the focus on the
    // size box.
    const std::optional<int> size = bottleSize();
    if (!size) {
        m_services.messages.show(QStringLiteral("You must select a bottle quantity."), ErrorTrap::ProductTitle);
        m_cboBotcount->setFocus();
        return false;
    }
    // Worked out afresh: the date on show may be one kept from before an input that gives none.
    const std::optional<QDateTime> refill =
        DoseCalc::FigureDate(m_services.clock.today(), bottles(), *size, pills(), doses());
    if (!refill) {
        m_services.messages.show(QStringLiteral("The refill date could not be worked out. Please check the bottle "
                                                "size and the dosage."),
                                 ErrorTrap::ProductTitle);
        return false;
    }
    // The fresh date replaces the one on show before the short-times question, so it stays shown
    // even if the save stops there.
    m_refill = refill;
    showRefill();
    // Times short of the dosage would print beside instructions that say otherwise; they
    // stay only when the clinician keeps them so.
    const DoseCalc::TotalsCheck totals = timeTotals();
    if (totals.sum < totals.limit &&
        !m_services.messages.askYesNo(DoseCalc::ShortTimesQuestion(totals.sum, pills(), doses()),
                                      ErrorTrap::ProductTitle, MsgIcon::Question)) {
        m_times[0]->setFocus();
        m_times[0]->selectAll();
        return false;
    }
    // The slot is changed only after every check passes; a refused store leaves it as it was.
    slot.Instructions = instructions();
    slot.Numperday = pills();
    slot.Timesperday = doses();
    slot.BotCount = *size;
    slot.expdate = *refill;
    const auto fields = timeFields();
    for (int i = 0; i < 8; ++i)
        slot.*fields[size_t(i)] = m_times[size_t(i)]->text();
    return true;
}

void DosePanel::clear() {
    // The panel stays disarmed until the next load or setArmed(true), so resetting the boxes runs
    // no total check.
    m_armed = false;
    m_loading = true;
    m_supbotquans.clear();
    m_productName.clear();
    m_cboBotcount->clear();
    m_txtSupInstructions->clear();
    m_txtexpiredate->clear();
    m_refill.reset();
    m_txtsupnum->setByProgram(1);
    m_txttimesperday->setByProgram(1);
    if (m_txtNumofBots)
        m_txtNumofBots->setByProgram(1);
    for (TimeOfDayBox* box : m_times)
        box->setText(QStringLiteral("0"));
    m_loading = false;
}

// A free function so other screens with the eight boxes share the rule; pills and doses go to
// DoseCalc as text, and the boxes' texts go in the order given.
bool CheckTimeTotals(Services& s, QLineEdit* changed, int pills, int doses, const QList<QLineEdit*>& times) {
    if (changed->text().isEmpty())
        changed->setText(QStringLiteral("0"));
    QStringList texts;
    for (const QLineEdit* box : times)
        texts << box->text();
    const DoseCalc::TotalsCheck check =
        DoseCalc::CheckScheduleTotals(QString::number(pills), QString::number(doses), texts);
    if (check.fits)
        return true;
    s.messages.show(DoseCalc::TotalsMessage(check.limit), ErrorTrap::ProductTitle);
    changed->setFocus();
    changed->selectAll();
    return false;
}

// Runs the same DoseCalc check as CheckTimeTotals but with no message and no focus change; store
// uses its sum and limit to spot times that fall short.
DoseCalc::TotalsCheck DosePanel::timeTotals() const {
    QStringList texts;
    for (const TimeOfDayBox* box : m_times)
        texts << box->text();
    return DoseCalc::CheckScheduleTotals(QString::number(pills()), QString::number(doses()), texts);
}

bool DosePanel::CheckScheduleTotals(QLineEdit* changed) {
    // When not armed, an emptied box is only set back to 0, and the answer is false with no
    // message.
    if (!m_armed) {
        if (changed->text().isEmpty())
            changed->setText(QStringLiteral("0"));
        return false;
    }
    return CheckTimeTotals(m_services, changed, pills(), doses(), QList<QLineEdit*>(m_times.begin(), m_times.end()));
}

void DosePanel::onTimeChanged(TimeOfDayBox* box) {
    if (m_loading)
        return;
    if (box->text().isEmpty()) {
        // Typing over the 0 replaces it.
        QSignalBlocker quiet(box);
        box->setText(QStringLiteral("0"));
        box->selectAll();
    }
    // Once armed, this runs on every keystroke, so an over-limit total is reported as soon as it
    // is typed.
    CheckScheduleTotals(box);
}

void DosePanel::onPillsChanged(int value) {
    if (m_loading)
        return;
    // ReplacePills is given only the new count here; applyBottleChoice passes both counts for
    // larger jumps.
    m_txtSupInstructions->setPlainText(DoseCalc::ReplacePills(m_txtSupInstructions->toPlainText(), value));
    FigureDate();
}

void DosePanel::onDosesChanged(int value) {
    if (m_loading)
        return;
    m_txtSupInstructions->setPlainText(DoseCalc::ReplaceDoses(m_txtSupInstructions->toPlainText(), value));
    FigureDate();
}

// A missing input (no size chosen, or DoseCalc finding no date) leaves m_refill and the shown date
// as they were.
void DosePanel::FigureDate() {
    const std::optional<int> size = bottleSize();
    if (!size)
        return;
    const std::optional<QDateTime> when =
        DoseCalc::FigureDate(m_services.clock.today(), bottles(), *size, pills(), doses());
    if (!when)
        return;
    m_refill = when;
    showRefill();
}

void DosePanel::showRefill() {
    // Shows empty text when no date has been worked out.
    m_txtexpiredate->setText(m_refill ? DoseCalc::DisplayDate(*m_refill) : QString());
}

void DosePanel::applyBottleChoice(int bottleCount, int size, int pillCount, int doseCount) {
    // The counts before the change are taken first, for the two-count replacements below.
    const int pillsBefore = pills();
    const int dosesBefore = doses();
    // While m_loading is set, the bottle spin and size box changes do not run FigureDate.
    // setByProgram also keeps userChanged, and with it ReplaceBottles, from running, so SetBottles
    // writes the count instead.
    m_loading = true;
    if (m_txtNumofBots) {
        m_txtNumofBots->setByProgram(bottleCount);
        // The instructions print with the schedule: they name the bottles actually sent.
        m_txtSupInstructions->setPlainText(DoseCalc::SetBottles(instructions(), bottleCount));
    }
    // The size list is cut down to the chosen size alone, at index 0.
    m_cboBotcount->clear();
    m_cboBotcount->addItem(QString::number(size));
    m_cboBotcount->setCurrentIndex(0);
    // Loading ends before pills and doses are set, so their valueChanged handlers run as well.
    m_loading = false;
    m_txtsupnum->setByProgram(pillCount);
    m_txttimesperday->setByProgram(doseCount);
    // The spin boxes' own handling only follows a step of one.
    m_txtSupInstructions->setPlainText(
        DoseCalc::ReplaceDoses(DoseCalc::ReplacePills(instructions(), pillsBefore, pillCount), dosesBefore, doseCount));
    // Works out the date once more from all four new values.
    FigureDate();
}

std::optional<int> DosePanel::bottleSize() const {
    // No chosen item means no size.
    if (m_cboBotcount->currentIndex() < 0)
        return std::nullopt;
    bool ok = false;
    // A non-numeric entry also yields no size rather than 0.
    const int size = m_cboBotcount->currentText().toInt(&ok);
    return ok ? std::optional<int>(size) : std::nullopt;
}

int DosePanel::bottles() const {
    // Without the bottle column, one bottle is assumed.
    return m_txtNumofBots ? m_txtNumofBots->value() : 1;
}

int DosePanel::pills() const {
    return m_txtsupnum->value();
}

int DosePanel::doses() const {
    return m_txttimesperday->value();
}

QString DosePanel::instructions() const {
    return m_txtSupInstructions->toPlainText();
}
