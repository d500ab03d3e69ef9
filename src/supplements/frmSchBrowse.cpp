#include "supplements/frmSchBrowse.h"

#include "controls/ScreenKit.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "supplements/DoseCalc.h"

#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmSchBrowse");

// The locale's short date in numbers a user can type: a month name cannot be typed digit by
// digit, and a two-digit year refuses a year typed in full. (A day name has no place in it.)
QString typedDateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A locale that writes the month as a name has only spaces between the parts: numbers with
    // spaces between them read as no date at all, so such a locale gets the ISO form.
    if (format.contains(QLatin1String("MMM")))
        return QStringLiteral("yyyy-MM-dd");
    // Fixed widths, so a part typed in full moves on to the next.
    format.replace(QRegularExpression(QStringLiteral("d+")), QStringLiteral("dd"));
    format.replace(QRegularExpression(QStringLiteral("M+")), QStringLiteral("MM"));
    format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    return format;
}

// A click or the focus puts the cursor inside a part without selecting it, and a digit typed
// there makes the part invalid, so nothing changes: the part clicked is selected, so that what
// is typed replaces it.
class SelectClickedPart : public QObject {
public:
    explicit SelectClickedPart(QDateEdit* box) : QObject(box), m_box(box), m_edit(box->findChild<QLineEdit*>()) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, m_box, [box = m_box] { box->setSelectedSection(box->currentSection()); });
        // A part typed in full has already moved on to the next; the separator a user types
        // after it must not move on once more.
        if (event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            if (typed.size() == 1 && !typed[0].isLetterOrNumber() && typed[0].isPrint() && m_edit &&
                m_edit->selectedText() == m_box->sectionText(m_box->currentSection()))
                return true;
        }
        return false;
    }

private:
    QDateEdit* m_box;
    QLineEdit* m_edit; // the box's own text, where clicks and keys arrive
};

QDateEdit* dateBox(const QString& objectName, const QDate& date) {
    auto* box = new QDateEdit(date);
    auto* filter = new SelectClickedPart(box);
    box->installEventFilter(filter);
    if (auto* edit = box->findChild<QLineEdit*>())
        edit->installEventFilter(filter);
    box->setObjectName(objectName);
    box->setCalendarPopup(true);
    box->setDisplayFormat(typedDateFormat());
    box->setMinimumWidth(120);
    return box;
}

QPlainTextEdit* infoBox(const QString& objectName) {
    auto* box = new QPlainTextEdit;
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setTabChangesFocus(true);
    box->setMaximumHeight(90);
    return box;
}

QString surveyDay(const QDateTime& when) {
    return when.isValid() ? QLocale().toString(when.date(), QLocale::ShortFormat) : QString();
}

} // namespace

frmSchBrowse::frmSchBrowse(Services& s, Database& db, PatientChooser choosePatient, QWidget* parent)
    : QDialog(parent), m_services(s), m_db(db), m_choosePatient(std::move(choosePatient)), m_Txtptname(new QLineEdit),
      // From a month back, for courses that ran out unnoticed, to a year ahead, so every course
      // still being taken is listed.
      m_txtfromdate(dateBox(QStringLiteral("txtfromdate"), s.clock.today().addDays(-30))),
      m_txttodate(dateBox(QStringLiteral("txttodate"), s.clock.today().addYears(1))), m_grid(new QTableView),
      m_model(new RowModel({QStringLiteral("Supplement"), QStringLiteral("Bottle Count"), QStringLiteral("# per day"),
                            QStringLiteral("x per day"), QStringLiteral("Instructions"), QStringLiteral("VitInfo"),
                            QStringLiteral("Date to Run Out"), QStringLiteral("Survey Date")},
                           this)),
      m_txtInstructions(infoBox(QStringLiteral("txtInstructions"))),
      m_txtVitInfo(infoBox(QStringLiteral("txtVitInfo"))), m_txtSurDate(new QLineEdit) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Patient Supplement Schedule Viewer"));
    setModal(true);
    m_Txtptname->setObjectName(QStringLiteral("Txtptname"));
    m_Txtptname->setReadOnly(true);
    m_txtSurDate->setObjectName(QStringLiteral("txtSurDate"));
    m_txtSurDate->setReadOnly(true);

    auto* browse = ScreenKit::button(QStringLiteral("cmdBrowse"), QStringLiteral("..."), QStringLiteral("Browse"));
    browse->setAccessibleName(QStringLiteral("Browse"));
    browse->setMinimumWidth(0);
    browse->setFixedWidth(36);
    auto* patientBox = new QGroupBox(QStringLiteral("Select Patient"));
    auto* patientRow = new QHBoxLayout(patientBox);
    patientRow->addWidget(m_Txtptname, 1);
    patientRow->addWidget(browse);

    auto* rangeBox = new QGroupBox(QStringLiteral("Date Range before suplement runs out"));
    auto* range = new QHBoxLayout(rangeBox);
    auto* fromLabel = new QLabel(QStringLiteral("&From"));
    fromLabel->setBuddy(m_txtfromdate);
    auto* toLabel = new QLabel(QStringLiteral("&To"));
    toLabel->setBuddy(m_txttodate);
    for (QLabel* label : {fromLabel, toLabel})
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) + 6);
    range->addWidget(fromLabel);
    range->addWidget(m_txtfromdate);
    range->addSpacing(16);
    range->addWidget(toLabel);
    range->addWidget(m_txttodate);

    auto* query = ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("&Query"));
    query->setDefault(true);
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    auto* top = new QHBoxLayout;
    top->addWidget(patientBox, 1);
    top->addWidget(rangeBox);
    auto* topButtons = new QVBoxLayout;
    topButtons->addWidget(query);
    topButtons->addWidget(cancel);
    top->addLayout(topButtons);

    ScreenKit::setupGrid(m_grid, QStringLiteral("datagrid1"));
    m_grid->setAccessibleName(QStringLiteral("Schedules"));
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* more = new QGroupBox(QStringLiteral("Additional Information"));
    auto* moreGrid = new QGridLayout(more);
    moreGrid->addWidget(new QLabel(QStringLiteral("Supplement Information")), 0, 0);
    moreGrid->addWidget(new QLabel(QStringLiteral("Instructions given to patient")), 0, 1);
    moreGrid->addWidget(m_txtInstructions, 1, 0);
    moreGrid->addWidget(m_txtVitInfo, 1, 1);
    auto* surveyRow = new QHBoxLayout;
    surveyRow->addWidget(new QLabel(QStringLiteral("Survey Date that supplement was scheduled on:")));
    surveyRow->addWidget(m_txtSurDate);
    surveyRow->addStretch();
    moreGrid->addLayout(surveyRow, 2, 0, 1, 2);

    auto* layout = ScreenKit::frame(this, ScreenKit::title(QStringLiteral("Patient Supplement Schedule Viewer")));
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(more);
    resize(900, 600);

    connect(browse, &QPushButton::clicked, this, &frmSchBrowse::cmdBrowse_Click);
    connect(query, &QPushButton::clicked, this, &frmSchBrowse::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showRow(current.row()); });
    ScreenKit::keyboard(this, query, cancel);
}

void frmSchBrowse::cmdBrowse_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdBrowse_Click"), [&] {
        if (!m_choosePatient)
            return;
        if (const std::optional<ChosenPatient> chosen = m_choosePatient(this))
            setPatient(*chosen);
    });
}

void frmSchBrowse::setPatient(const ChosenPatient& patient) {
    m_patient = patient;
    m_Txtptname->setText(patient.name);
}

void frmSchBrowse::cmdOK_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdOK_Click"), [&] {
        if (!m_patient || m_Txtptname->text().isEmpty()) {
            m_services.messages.show(QStringLiteral("You must select a patient first."), ErrorTrap::ProductTitle);
            return;
        }
        m_rows = ScheduleStore::ForPatient(m_db, m_patient->id, m_txtfromdate->date(), m_txttodate->date());
        QList<RowModel::Row> shown;
        for (const ScheduleBrowseRow& row : m_rows) {
            const ScheduleRecord& r = row.record;
            shown.append({r.ID,
                          {r.Supplement, r.BotCount, r.Numperday, r.Timesperday, r.Instructions, r.VitInfo,
                           DoseCalc::DisplayDate(r.expdate), surveyDay(row.surveyDate)}});
        }
        m_model->setRows(shown);
        m_grid->resizeColumnsToContents();
        for (int c = 4; c <= 5; ++c) // the long texts have the boxes below
            m_grid->setColumnWidth(c, std::min(m_grid->columnWidth(c), 180));
        if (!m_rows.isEmpty())
            m_grid->selectRow(0);
    });
}

void frmSchBrowse::showRow(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    // An empty value keeps what the box showed before.
    const ScheduleBrowseRow& r = m_rows[row];
    if (!r.record.VitInfo.isEmpty())
        m_txtInstructions->setPlainText(r.record.VitInfo);
    if (!r.record.Instructions.isEmpty())
        m_txtVitInfo->setPlainText(r.record.Instructions);
    if (r.surveyDate.isValid())
        m_txtSurDate->setText(surveyDay(r.surveyDate));
}
