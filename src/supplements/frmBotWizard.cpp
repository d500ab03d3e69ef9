/*
 * A three-page modal wizard that picks bottles for one product. The pages ask for the course
 * length in days, then pills per dose and doses per day, then a choice among computed bottle
 * options. Moving from page 2 to page 3 runs countBottles, which parses the catalogue's
 * bottle-size text with DoseCalc::BottleSizes and fills m_rows through FindBestBotCount. The radio
 * buttons mirror m_rows by index and are enabled only where a row is available. updateButtons
 * keeps Back, Next and Finish in step with the page and the choice, and finish stores the chosen
 * row with the dose as m_choice before accepting.
 */
#include "supplements/frmBotWizard.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "supplements/DoseCalc.h"
#include "survey/DialogLook.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmBotWizard");

// The value is set after the range, so a value outside it is clamped to the nearest bound; for
// example, 0 pills shows as 1.
QSpinBox* spin(const QString& objectName, int low, int high, int value) {
    auto* box = new QSpinBox;
    box->setObjectName(objectName);
    box->setRange(low, high);
    box->setValue(value);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumWidth(70);
    return box;
}

// Builds one page: a bold, wrapped heading over its fields, with stretch below so the fields stay
// at the top.
QWidget* page(const QString& heading, QLayout* fields) {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    auto* label = new QLabel(heading);
    label->setObjectName(QStringLiteral("lblHeading"));
    label->setWordWrap(true);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    layout->addSpacing(8);
    layout->addLayout(fields);
    layout->addStretch();
    return w;
}

} // namespace

// Days run from 30 to 90 and start at 30. Pills and doses start at the values passed in, clamped
// to 1 to 100.
frmBotWizard::frmBotWizard(Services& s, const QString& bottleSizes, const QString& productName, int pills, int doses,
                           QWidget* parent)
    : QDialog(parent), m_services(s), m_bottleSizes(bottleSizes), m_productName(productName),
      m_pages(new QStackedWidget), m_txtNumofDays(spin(QStringLiteral("txtNumofDays"), 30, 90, 30)),
      m_txtsupnum(spin(QStringLiteral("txtsupnum"), 1, 100, pills)),
      m_txttimesperday(spin(QStringLiteral("txttimesperday"), 1, 100, doses)), m_group(new QButtonGroup(this)),
      m_cmdBack(ScreenKit::button(QStringLiteral("cmdBack"), QStringLiteral("< &Back"))),
      m_cmdNext(ScreenKit::button(QStringLiteral("cmdNext"), QStringLiteral("&Next >"))),
      m_cmdFinish(ScreenKit::button(QStringLiteral("cmdFinish"), QStringLiteral("&Finish"))) {
    setObjectName(QStringLiteral("frmBotWizard"));
    setWindowTitle(QStringLiteral("How Many Bottles Should I Use?"));
    DialogLook::noCloseBox(this);
    setModal(true);

    auto* days = new QFormLayout;
    days->addRow(QStringLiteral("#  of &days"), m_txtNumofDays);
    m_pages->addWidget(page(QStringLiteral("How many days should the patient take the supplements?"), days));
    auto* dosage = new QFormLayout;
    dosage->addRow(QStringLiteral("# &Pills"), m_txtsupnum);
    dosage->addRow(QStringLiteral("X Per &Day"), m_txttimesperday);
    m_pages->addWidget(page(QStringLiteral("Enter number of supplements and how many supplements the patient will "
                                           "take per day."),
                            dosage));
    auto* options = new QVBoxLayout;
    for (int i = 0; i < OptionCount; ++i) {
        auto* option = new QRadioButton;
        option->setObjectName(QStringLiteral("optBotOption%1").arg(i));
        // Each button's id in m_group is its index, which is also its index into m_rows. Only the
        // first option is enabled until a count runs.
        option->setEnabled(i == 0);
        m_group->addButton(option, i);
        m_options[size_t(i)] = option;
        options->addWidget(option);
    }
    m_pages->addWidget(page(QStringLiteral("Choose the bottles to send:"), options));

    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    m_cmdNext->setDefault(true);
    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("How Many Bottles Should I Use?")));
    layout->addWidget(m_pages, 1);
    layout->addLayout(ScreenKit::buttonRow({m_cmdBack, m_cmdNext, m_cmdFinish, cancel}));
    setMinimumSize(600, 420);

    connect(m_cmdBack, &QPushButton::clicked, this, &frmBotWizard::goBack);
    connect(m_cmdNext, &QPushButton::clicked, this, &frmBotWizard::goNext);
    connect(m_cmdFinish, &QPushButton::clicked, this, &frmBotWizard::finish);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Choosing an option is what lets Finish become enabled on the last page.
    connect(m_group, &QButtonGroup::idClicked, this, [this] { updateButtons(); });
    updateButtons();
    ScreenKit::keyboard(this, m_cmdNext, cancel);
    updateButtons();
}

// Pages are counted from 1: step 1 is days, step 2 is dosage, step 3 is bottles.
int frmBotWizard::step() const {
    return m_pages->currentIndex() + 1;
}

void frmBotWizard::goNext() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("WizardNext"), [&] {
        if (step() >= 3)
            return;
        // Bottles are counted only when leaving the dosage page, so the count sees any change made
        // on pages 1 and 2. Going back and coming forward again recounts.
        if (step() == 2)
            countBottles();
        m_pages->setCurrentIndex(m_pages->currentIndex() + 1);
        updateButtons();
    });
}

void frmBotWizard::goBack() {
    if (step() <= 1)
        return;
    // Going back keeps the options already counted, and the next move past page 2 replaces them.
    m_pages->setCurrentIndex(m_pages->currentIndex() - 1);
    updateButtons();
}

void frmBotWizard::countBottles() {
    // A fresh count: nothing chosen from an earlier one.
    m_group->setExclusive(false);
    for (QRadioButton* option : m_options)
        option->setChecked(false);
    m_group->setExclusive(true);

    const std::optional<QList<int>> sizes = DoseCalc::BottleSizes(m_bottleSizes);
    // Unreadable sizes bring a warning, but the count still runs with an empty size list. The
    // later "no bottle covers" message is held back, because sizes is empty.
    if (!sizes)
        m_services.messages.show(QStringLiteral("The bottle sizes of \"%1\" in the supplement catalogue cannot be "
                                                "read (\"%2\"). Please correct them in supplement maintenance.")
                                     .arg(m_productName, m_bottleSizes),
                                 ErrorTrap::ProductTitle, MsgIcon::Exclamation);
    // m_rows is kept so that finish reads the same row the checked button shows.
    m_rows = FindBestBotCount(sizes.value_or(QList<int>()), m_txtNumofDays->value(), m_txtsupnum->value(),
                              m_txttimesperday->value());
    bool any = false;
    for (int i = 0; i < OptionCount; ++i) {
        const BottleOption& row = m_rows[size_t(i)];
        QRadioButton* option = m_options[size_t(i)];
        if (row.available()) {
            option->setText(QStringLiteral("Bottle used: %1 - Number of supplements left over: %2 - Number of "
                                           "bottles used: %3")
                                .arg(row.sizeUsed)
                                .arg(row.leftOver)
                                .arg(row.bottles));
            any = true;
        }
        option->setEnabled(row.available());
    }
    if (!any && sizes) {
        // The product is worked in 64 bits; at most it is 90 × 100 × 100 = 900,000. For example,
        // 30 days, 2 pills and 3 doses give 180.
        const qint64 needed = qint64(m_txtNumofDays->value()) * m_txtsupnum->value() * m_txttimesperday->value();
        m_services.messages.show(QStringLiteral("No bottle size of \"%1\" covers %2 supplements with %3 bottles or "
                                                "fewer. Please choose a shorter course or a smaller dose.")
                                     .arg(m_productName)
                                     .arg(needed)
                                     .arg(MaxBottlesPerOption),
                                 ErrorTrap::ProductTitle, MsgIcon::Information);
    }
}

void frmBotWizard::updateButtons() {
    m_cmdBack->setEnabled(step() > 1);
    m_cmdNext->setEnabled(step() < 3);
    // Finish needs the last page and a checked option, and checkedId is -1 while none is checked.
    m_cmdFinish->setEnabled(step() == 3 && m_group->checkedId() >= 0);
    // The default button follows Finish once Finish can be used, and Next otherwise, so Enter
    // always moves the wizard on.
    if (step() == 3 && m_cmdFinish->isEnabled())
        m_cmdFinish->setDefault(true);
    else
        m_cmdNext->setDefault(true);
}

void frmBotWizard::finish() {
    // With nothing checked the index falls to 0, and the availability check decides. An
    // unavailable row leaves the dialog open without setting m_choice.
    const int c = std::max(m_group->checkedId(), 0);
    const BottleOption& row = m_rows[size_t(c)];
    if (!row.available())
        return;
    // The choice takes the row's bottle count and size, with the pills and doses as they stand on
    // the spin boxes.
    m_choice = BottleChoice{row.bottles, row.sizeUsed, m_txtsupnum->value(), m_txttimesperday->value()};
    accept();
}
