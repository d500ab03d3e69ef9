/*
 * Lets the user pick a patient, a start survey and an end survey, then scores that patient's
 * completed surveys in the range into a table that can be charted or saved. The patient comes from
 * the browser into m_patient, and the dates come from the survey list through takeDate into m_from
 * and m_to. cmdOK_Click turns these into m_rows and the table. Dates can only be picked once a
 * patient is set, and choosing a patient clears them. Query clears earlier results before checking
 * its inputs, and only Datafire enables the chart and save buttons, after filling the table.
 */
#include "compare/frmCompSurv.h"

#include "compare/frmChartData.h"
#include "controls/ScreenKit.h"
#include "core/CallerModes.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "patients/PatientContext.h"
#include "patients/frmbrowse.h"
#include "survey/DialogLook.h"
#include "survey/FrmSelectSurv.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmCompSurv");

// A box the user cannot type in or tab to; only this screen's code fills it.
QLineEdit* lockedBox(const QString& name) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    DialogLook::greyAlways(box);
    return box;
}

// The small "..." button beside each box, fixed at 34 pixels wide.
QPushButton* browseButton(const QString& name, const QString& tip) {
    QPushButton* b = ScreenKit::button(name, QStringLiteral("..."), tip);
    b->setMinimumWidth(0);
    b->setFixedWidth(34);
    return b;
}

// The table and the boxes show dates in the locale's short form, while the query uses the stored
// QDateTime.
QString shown(const QDateTime& when) {
    return QLocale().toString(when, QLocale::ShortFormat);
}

// While the surveys are scored the screen is paused (disabled, not hidden: hiding would end
// its exec()) and the progress window is up; both come back however the work ends.
class Paused {
public:
    // Holds the progress callbacks by reference, so the ComparisonProgress it is given must
    // outlive it. Each callback may be unset, and an unset one is skipped.
    Paused(QWidget* screen, const ComparisonProgress& progress) : m_screen(screen), m_progress(progress) {
        m_screen->setEnabled(false);
        if (m_progress.ShowUpdateProgress)
            m_progress.ShowUpdateProgress(1);
    }
    ~Paused() {
        if (m_progress.ShowUpdateProgress)
            m_progress.ShowUpdateProgress(0);
        m_screen->setEnabled(true);
    }
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;

    // Sets the message before the value, for each stage of cmdOK_Click.
    void report(const QString& text, int value) const {
        if (m_progress.SetUpdateMessage)
            m_progress.SetUpdateMessage(text);
        if (m_progress.SetUpdateProgress)
            m_progress.SetUpdateProgress(value);
    }

private:
    QWidget* m_screen;
    const ComparisonProgress& m_progress;
};

} // namespace

frmCompSurv::frmCompSurv(Services& services, Database& db, ComparisonProgress progress, QWidget* parent)
    : QDialog(parent), m_services(services), m_db(db), m_progress(std::move(progress)),
      m_Txtptname(lockedBox(QStringLiteral("Txtptname"))),
      m_cmdBrowse(browseButton(QStringLiteral("cmdBrowse"), QStringLiteral("Browse"))),
      m_txtfromdate(lockedBox(QStringLiteral("txtfromdate"))),
      m_cmdbegdatebrowse(browseButton(QStringLiteral("cmdbegdatebrowse"), QStringLiteral("Start at a survey"))),
      m_txttodate(lockedBox(QStringLiteral("txttodate"))),
      m_cmdenddatebrowse(browseButton(QStringLiteral("cmdenddatebrowse"), QStringLiteral("End at a survey"))),
      m_datagrid1(new QTableView),
      m_model(new RowModel({QStringLiteral("Survey Date"), QStringLiteral("Group One"), QStringLiteral("G1 Score"),
                            QStringLiteral("Group Two"), QStringLiteral("G2 Score")},
                           this)),
      m_cmdOK(ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("Query"))),
      m_cmdCancel(ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))),
      m_cmdChart(ScreenKit::button(QStringLiteral("cmdChart"), QStringLiteral("Show Me On A Chart"))),
      m_cmdSaveTable(ScreenKit::button(QStringLiteral("cmdSaveTable"), QStringLiteral("Save Table..."),
                                       QStringLiteral("Save the compared surveys as a CSV table"))) {
    setObjectName(kModule);
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Form_Load"), [&] {
        QLabel* title = ScreenKit::title(QStringLiteral("Patient Survey Comparison"));
        setWindowTitle(title->text());

        auto* patientBox = new QGroupBox(QStringLiteral("Select Patient"));
        auto* patientRow = new QHBoxLayout(patientBox);
        patientRow->addWidget(m_Txtptname, 1);
        patientRow->addWidget(m_cmdBrowse);

        auto* rangeBox = new QGroupBox(QStringLiteral("Survey Date Range"));
        auto* range = new QGridLayout(rangeBox);
        range->addWidget(new QLabel(QStringLiteral("From")), 0, 0);
        range->addWidget(m_txtfromdate, 0, 1);
        range->addWidget(m_cmdbegdatebrowse, 0, 2);
        range->addItem(new QSpacerItem(16, 0), 0, 3);
        range->addWidget(new QLabel(QStringLiteral("To")), 0, 4);
        range->addWidget(m_txttodate, 0, 5);
        range->addWidget(m_cmdenddatebrowse, 0, 6);
        range->setColumnStretch(1, 1);
        range->setColumnStretch(5, 1);

        auto* choices = new QHBoxLayout;
        choices->addWidget(patientBox, 1);
        choices->addWidget(rangeBox, 2);

        ScreenKit::setupGrid(m_datagrid1, QStringLiteral("datagrid1"));
        m_datagrid1->setAccessibleName(QStringLiteral("Compared surveys"));
        m_datagrid1->setModel(m_model);
        QHeaderView* header = m_datagrid1->horizontalHeader();
        header->setSectionResizeMode(ColDate, QHeaderView::Fixed);
        header->setSectionResizeMode(ColGroupOne, QHeaderView::Stretch);
        header->setSectionResizeMode(ColScoreOne, QHeaderView::Fixed);
        header->setSectionResizeMode(ColGroupTwo, QHeaderView::Stretch);
        header->setSectionResizeMode(ColScoreTwo, QHeaderView::Fixed);
        m_datagrid1->setColumnWidth(ColDate, 170);
        m_datagrid1->setColumnWidth(ColScoreOne, 80);
        m_datagrid1->setColumnWidth(ColScoreTwo, 80);

        m_cmdChart->setEnabled(false);
        m_cmdChart->setMinimumWidth(m_cmdChart->fontMetrics().horizontalAdvance(m_cmdChart->text()) + 32);
        m_cmdSaveTable->setEnabled(false);
        QHBoxLayout* buttons = ScreenKit::buttonRow({m_cmdOK, m_cmdCancel});
        buttons->insertWidget(0, m_cmdChart);
        buttons->insertWidget(1, m_cmdSaveTable);

        QVBoxLayout* body = ScreenKit::frame(this, title);
        body->addLayout(choices);
        body->addWidget(m_datagrid1, 1);
        body->addLayout(buttons);
        resize(900, 560);

        connect(m_cmdBrowse, &QPushButton::clicked, this, &frmCompSurv::cmdBrowse_Click);
        connect(m_cmdbegdatebrowse, &QPushButton::clicked, this, &frmCompSurv::cmdbegdatebrowse_Click);
        connect(m_cmdenddatebrowse, &QPushButton::clicked, this, &frmCompSurv::cmdenddatebrowse_Click);
        connect(m_cmdOK, &QPushButton::clicked, this, &frmCompSurv::cmdOK_Click);
        connect(m_cmdChart, &QPushButton::clicked, this, &frmCompSurv::cmdChart_Click);
        connect(m_cmdSaveTable, &QPushButton::clicked, this, &frmCompSurv::cmdSaveTable_Click);
        connect(m_cmdCancel, &QPushButton::clicked, this, &frmCompSurv::cmdCancel_Click);
    });
    ScreenKit::keyboard(this, m_cmdOK, m_cmdCancel);
}

void frmCompSurv::cmdBrowse_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdBrowse_Click"), [&] {
        m_cmdChart->setEnabled(false);
        // The dates came from the previous patient's surveys, so they are cleared before another
        // patient can be chosen.
        m_txtfromdate->clear();
        m_txttodate->clear();
        m_from = m_to = QDateTime();
        // The browser makes its choice current in this screen's own patient state, so a survey
        // open for another patient keeps its patient.
        frmbrowse browse(PatientContext{m_services, m_db, m_patient, CallerModes::CompSurv, false},
                         frmbrowse::Mode::Choose, this);
        // Only a choice meant for the patient box updates the name shown; other handoffs leave the
        // box alone.
        connect(&browse, &frmbrowse::patientChosen, this, [this](const PatientRecord&, const PatientHandoff& next) {
            if (next.next == PatientNext::PatientBox)
                m_Txtptname->setText(next.text);
        });
        // The browser runs modally and is destroyed when this method returns, which also ends the
        // connection above.
        browse.exec();
    });
}

void frmCompSurv::cmdbegdatebrowse_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdbegdatebrowse_Click"), [&] { chooseDate(true); });
}

void frmCompSurv::cmdenddatebrowse_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdenddatebrowse_Click"), [&] { chooseDate(false); });
}

void frmCompSurv::chooseDate(bool begin) {
    // The chart button stays off until the next Query fills the table again.
    m_cmdChart->setEnabled(false);
    // Without a patient the list would have nobody's surveys to show.
    if (m_patient.CurrentPatientId == 0 || m_Txtptname->text().isEmpty()) {
        m_services.messages.show(QStringLiteral("You must select a patient first."), ErrorTrap::ProductTitle,
                                 MsgIcon::Information);
        return;
    }
    // The list shows itself once it is filled, or says the patient has no survey and closes.
    auto* list = new FrmSelectSurv(m_services, m_db, m_patient.CurrentPatientId, m_patient.CurrentPatientName,
                                   begin ? CallerModes::BegDateBrowse : CallerModes::EndDateBrowse, this);
    // The list deletes itself on close, so this screen keeps no pointer to it; a chosen date
    // arrives through takeDate.
    list->setAttribute(Qt::WA_DeleteOnClose);
    connect(list, &FrmSelectSurv::dateChosen, this, &frmCompSurv::takeDate);
}

// begin picks which field to fill: the QDateTime is kept for the query, and only its short text is
// shown.
void frmCompSurv::takeDate(const QDateTime& when, bool begin) {
    (begin ? m_from : m_to) = when;
    (begin ? m_txtfromdate : m_txttodate)->setText(shown(when));
}

void frmCompSurv::resultsGone() {
    // Clears the rows, the table and both buttons together, so neither button can act on rows that
    // are gone.
    m_rows.clear();
    m_model->setRows({});
    m_cmdChart->setEnabled(false);
    m_cmdSaveTable->setEnabled(false);
}

void frmCompSurv::cmdOK_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdOK_Click"), [&] {
        // Old results are cleared first, so any refusal below leaves an empty table with the chart
        // and save buttons off.
        resultsGone();
        Messages& m = m_services.messages;
        // The checks run in the order start, end, patient, and they test the boxes' text, which
        // takeDate and the browser fill.
        if (m_txtfromdate->text().isEmpty()) {
            m.show(QStringLiteral("You must enter a Start Date"), ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        if (m_txttodate->text().isEmpty()) {
            m.show(QStringLiteral("You must enter a End Date"), ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        if (m_Txtptname->text().isEmpty()) {
            m.show(QStringLiteral("You must select a patient first."), ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        // A start later than the end matches no survey and ends at the no-data message.
        const QList<ComparedSurvey> surveys = SurveysInRange(m_db, m_patient.CurrentPatientId, m_from, m_to);
        if (surveys.isEmpty()) {
            m.show(QStringLiteral("No Data Found for search criteria."), ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        // Created only once there are surveys, so no progress window opens for an empty range; it
        // is torn down when the lambda ends.
        const Paused paused(this, m_progress);
        const QString analyzing = QStringLiteral("Analyzing Data, Please Wait...");
        // The analysing stage reports done * step, rising from 0 to below 100. The table refresh
        // then reports 50 before filling and 100 after.
        m_rows = CompareSurveys(surveys, [&](int progress) { paused.report(analyzing, progress); });
        paused.report(QStringLiteral("Refreshing Table, Please Wait..."), 50);
        Datafire();
        paused.report(QStringLiteral("Refreshing Table, Please Wait..."), 100);
    });
}

void frmCompSurv::Datafire() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Datafire"), [&] {
        QList<RowModel::Row> rows;
        rows.reserve(m_rows.size());
        // Each row's key is 0, and its values follow the header's column order: date, group one,
        // score, group two, score.
        for (const CompTotalsRow& row : m_rows)
            rows.append({0, {shown(row.Surv_date), row.GroupOne, row.GroupOneScore, row.GroupTwo, row.GroupTwoScore}});
        m_model->setRows(std::move(rows));
        // Both buttons follow the rows, so an empty comparison leaves them off.
        m_cmdChart->setEnabled(!m_rows.isEmpty());
        m_cmdSaveTable->setEnabled(!m_rows.isEmpty());
    });
}

void frmCompSurv::cmdChart_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdChart_Click"), [&] {
        // The dialog receives its own copy of the rows and runs modally, so the rows here cannot
        // change underneath it.
        frmChartData chart(m_services, m_rows, QStringLiteral("Charted data for ") + m_patient.CurrentPatientName,
                           this);
        chart.exec();
    });
}

void frmCompSurv::cmdSaveTable_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSaveTable_Click"), [&] {
        // Proposes "Survey Comparison for <patient>.csv" in the documents folder, with any
        // characters a file system refuses replaced.
        frmChartData::SaveTable(m_services, m_rows,
                                QStringLiteral("Survey Comparison for ") + m_patient.CurrentPatientName);
    });
}

void frmCompSurv::cmdCancel_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdCancel_Click"), [&] {
        // Results are cleared before the dialog closes through reject.
        resultsGone();
        reject();
    });
}
