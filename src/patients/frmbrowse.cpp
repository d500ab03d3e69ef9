/*
 * Lists patients, or the surveys waiting for review, in a grid and acts on the row picked. Every
 * listing goes through runQuery, which keeps the query so that a deletion can rerun it. fill then
 * loads the model, enables the controls and selects a row, and rowChanged shows that row's sex and
 * age group. OK leads either to choose or to deletePatient. choose sets the session's current
 * patient, gets the next step from PatientFlow and emits the signals. deletePatient confirms
 * twice, deletes and refills the list. The first listing waits for the deferred timer.
 */
#include "patients/frmbrowse.h"

#include "controls/ScreenKit.h"
#include "core/CallerModes.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "data/Database.h"
#include "data/SearchText.h"
#include "patients/PatientState.h"
#include "patients/frmptenroll.h"
#include "survey/SurveyDraft.h"
#include "survey/SurveyStore.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmbrowse");

// Display-only boxes for the chosen row's sex and age group. With no focus they are skipped by
// Tab.
QLineEdit* readOnlyBox(const char* name) {
    auto* box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFixedWidth(110);
    return box;
}

} // namespace

// m_model's second header reads m_review, so m_review must stay declared before m_model in the
// class, because members are initialised in declaration order.
frmbrowse::frmbrowse(PatientContext context, Mode mode, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_mode(mode),
      // Deletion lists patients whatever CallerMode an earlier screen left behind.
      m_review(mode == Mode::Choose && m_context.callerMode == CallerModes::ReviewSurv),
      m_ISAniLabel1(ScreenKit::title(mode == Mode::Delete ? QStringLiteral("Patient Deletions")
                                                          : QStringLiteral("Patient Browse"))),
      m_grid(new QTableView),
      m_model(new RowModel(
          {QStringLiteral("Patient Name"), m_review ? QStringLiteral("Survey Date") : QStringLiteral("Patient Phone")},
          this)),
      m_txtSearch(new QLineEdit),
      m_cmdLnameSearch(ScreenKit::button(QStringLiteral("cmdLnameSearch"), QStringLiteral("Last Name"),
                                         QStringLiteral("Last name search"))),
      m_cmdLikeSearch(ScreenKit::button(QStringLiteral("cmdLikeSearch"), QStringLiteral("\"Like\""),
                                        QStringLiteral("\"Like\" Search"))),
      m_cmdReset(
          ScreenKit::button(QStringLiteral("cmdReset"), QStringLiteral("Reset"), QStringLiteral("Clear Search"))),
      m_txtptsex(readOnlyBox("txtptsex")), m_txtptage(readOnlyBox("txtptage")),
      m_cmdOK(ScreenKit::button(QStringLiteral("cmdOK"),
                                mode == Mode::Delete ? QStringLiteral("Delete") : QStringLiteral("OK"))),
      m_cmdTablet(ScreenKit::button(QStringLiteral("cmdTablet"), QStringLiteral("Survey on a Tablet"))),
      m_cmdCancel(ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))) {
    setObjectName(kModule);
    setWindowTitle(m_ISAniLabel1->text());

    ScreenKit::setupGrid(m_grid, QStringLiteral("datagrid1"));
    m_grid->setAccessibleName(QStringLiteral("Patients"));
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(ColPhone, QHeaderView::Fixed);
    // The review list's date column is given more room than a phone number.
    m_grid->setColumnWidth(ColPhone, m_review ? 190 : 160);

    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_txtSearch->setAccessibleName(QStringLiteral("Search text"));
    m_txtptsex->setAccessibleName(QStringLiteral("Patient Gender"));
    m_txtptage->setAccessibleName(QStringLiteral("Age Group"));
    m_txtSearch->setMaxLength(SearchText::MaxLength);
    m_txtSearch->setPlaceholderText(QStringLiteral("Search text"));
    m_txtSearch->setClearButtonEnabled(true);

    auto* search = new QHBoxLayout;
    search->addWidget(m_txtSearch, 1);
    search->addWidget(m_cmdLnameSearch);
    search->addWidget(m_cmdLikeSearch);
    search->addWidget(m_cmdReset);

    auto* details = ScreenKit::buttonRow({m_cmdOK, m_cmdTablet, m_cmdCancel});
    details->insertWidget(0, new QLabel(QStringLiteral("Patient Gender")));
    details->insertWidget(1, m_txtptsex);
    details->insertSpacing(2, 16);
    details->insertWidget(3, new QLabel(QStringLiteral("Age Group")));
    details->insertWidget(4, m_txtptage);

    QVBoxLayout* body = ScreenKit::frame(this, m_ISAniLabel1);
    body->addLayout(search);
    body->addWidget(m_grid, 1);
    body->addLayout(details);
    resize(640, 500);

    // Every search and Reset lists patients, not surveys for review. In review mode they are
    // hidden rather than left able to replace the list.
    if (m_review) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_txtSearch, m_cmdLnameSearch, m_cmdLikeSearch, m_cmdReset})
            w->hide();
    }
    // OK and the grid stay off until fill finds at least one row.
    m_cmdOK->setEnabled(false);
    m_grid->setEnabled(false);
    // Only where OK starts a new survey.
    m_cmdTablet->setVisible(m_mode == Mode::Choose && !m_review && m_context.callerMode == CallerModes::Survey &&
                            !m_context.surveyViewOnly);
    // fill enables this together with OK once rows are listed.
    m_cmdTablet->setEnabled(false);
    connect(m_cmdTablet, &QPushButton::clicked, this, &frmbrowse::cmdTablet_Click);

    connect(m_cmdLnameSearch, &QPushButton::clicked, this, &frmbrowse::CmdLnameSearch_Click);
    connect(m_cmdLikeSearch, &QPushButton::clicked, this, &frmbrowse::cmdLikeSearch_Click);
    connect(m_cmdReset, &QPushButton::clicked, this, &frmbrowse::cmdReset_Click);
    ScreenKit::returnRuns(m_txtSearch, [this] { CmdLnameSearch_Click(); });
    connect(m_cmdOK, &QPushButton::clicked, this, &frmbrowse::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmbrowse::cmdCancel_Click);
    // Double-click only chooses. In delete mode a patient is removed only through the OK button
    // and its two confirmations.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_mode == Mode::Choose && m_cmdOK->isEnabled())
            cmdOK_Click();
    });
    // An invalid current index becomes -1, which clears the sex and age boxes.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { rowChanged(current.isValid() ? current.row() : -1); });

    ScreenKit::keyboard(this, m_cmdOK, m_cmdCancel);

    m_datafire = ScreenKit::deferredFill(this, QStringLiteral("Datafire"), [this] { Datafire(); });
}

void frmbrowse::Datafire() {
    // Stopping the timer first means that a direct call made before it fires is not followed by a
    // second fill.
    m_datafire->stop();
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("Datafire"), [&] {
        Database& db = m_context.db;
        if (m_review)
            runQuery([&db] { return Patients::ReviewList(db); });
        else
            runQuery([&db] { return Patients::AllPatients(db); });
    });
}

void frmbrowse::cmdLikeSearch_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdLikeSearch_Click"), [&] {
        Database& db = m_context.db;
        runQuery([&db, text = m_txtSearch->text()] { return Patients::LikeSearch(db, text); });
    });
}

void frmbrowse::CmdLnameSearch_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("CmdLnameSearch_Click"), [&] {
        Database& db = m_context.db;
        runQuery([&db, text = m_txtSearch->text()] { return Patients::LastNameSearch(db, text); });
    });
}

void frmbrowse::cmdReset_Click() {
    ErrorTrap::guard(m_context.services, kModule, QStringLiteral("cmdReset_Click"), [&] {
        m_txtSearch->clear();
        Database& db = m_context.db;
        runQuery([&db] { return Patients::AllPatients(db); });
    });
}

// The query runs before it is stored. If it throws, the previous query and the rows on screen are
// kept, so a later deletion reruns the list still shown.
void frmbrowse::runQuery(std::function<PatientList()> query) {
    const PatientList rows = query();
    m_query = std::move(query);
    fill(rows, 0);
}

// currentRow is clamped into the new list: with 4 rows left, a request for row 4 selects row 3,
// the last. An empty list has no current index to raise currentRowChanged, so the boxes are
// cleared by calling rowChanged directly.
void frmbrowse::fill(const PatientList& rows, int currentRow) {
    m_rows = rows;
    m_filled = true;
    const QLocale locale;
    QList<RowModel::Row> shown;
    for (const PatientRecord& p : rows)
        shown.append({p.ptsysid, {p.ptname, m_review ? locale.toString(p.survDat, QLocale::ShortFormat) : p.ptphone}});
    m_model->setRows(std::move(shown));
    const bool any = !rows.isEmpty();
    m_cmdOK->setEnabled(any);
    m_cmdTablet->setEnabled(any);
    m_grid->setEnabled(any);
    if (any)
        m_grid->setCurrentIndex(m_model->index(qBound(0, currentRow, static_cast<int>(rows.size()) - 1), ColName));
    else
        rowChanged(-1);
}

void frmbrowse::rowChanged(int row) {
    if (row < 0 || row >= m_rows.size()) {
        m_txtptsex->clear();
        m_txtptage->clear();
        return;
    }
    m_txtptsex->setText(Patients::SexText(m_rows[row].ptSex));
    m_txtptage->setText(Patients::AgeText(m_rows[row].ptAgeRef));
}

// Copies the record under the grid's current index. Returns nothing when no row is current or when
// the index is past the rows kept.
std::optional<PatientRecord> frmbrowse::currentPatient() const {
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows[row];
}

// The flag is set only while the synchronous OK runs, so choose can tell the tablet button from
// OK.
void frmbrowse::cmdTablet_Click() {
    m_onTablet = true;
    cmdOK_Click();
    m_onTablet = false;
}

void frmbrowse::cmdOK_Click() {
    const bool deleting = m_mode == Mode::Delete;
    ErrorTrap::guard(m_context.services, kModule,
                     deleting ? QStringLiteral("cmdOK_Click") : QStringLiteral("oktimer_fire"), [&] {
                         const std::optional<PatientRecord> p = currentPatient();
                         // A missing current row is reported as an error through the guard instead
                         // of being ignored.
                         if (!p)
                             throw noCurrentRecord();
                         if (deleting)
                             deletePatient(*p);
                         else
                             choose(*p);
                     });
}

void frmbrowse::choose(const PatientRecord& p) {
    // A survey removed at another workstation fails here, with the list still on screen.
    std::optional<SurveyAnswers> survey;
    // Loading happens before the session or the window is touched, so a failure leaves the
    // previous current patient in place.
    if (m_review)
        survey = LoadSurvey(m_context.db, p.surId);
    // Every branch leaves the whole current patient behind, so nothing later reads the
    // diet or sex of a patient chosen before.
    PatientState& s = m_context.patient;
    s.CurrentPatientId = p.ptsysid;
    s.CurrentPatientName = p.ptname;
    s.CurrentPatientSex = p.ptSex;
    s.CurrentPatientVegetarian = p.ptVegetarian;
    hide();

    PatientHandoff next = PatientFlow::afterBrowse(m_context.callerMode, m_review, m_context.surveyViewOnly, p,
                                                   m_context.services.clock.today());
    // The tablet applies only when the next step starts a survey. If the tablet button was used
    // but the patient is routed to editing, onTablet is false.
    next.onTablet = m_onTablet && next.next == PatientNext::StartSurvey;
    if (next.next == PatientNext::EditPatient) {
        // Set before frmptenroll is built, because its constructor reads EditingPatient to decide
        // between updating and adding.
        s.EditingPatient = true;
        // Parented to this dialog's parent so that it outlives this dialog. WA_DeleteOnClose frees
        // it when it is closed.
        auto* enroll = new frmptenroll(m_context, parentWidget());
        enroll->setAttribute(Qt::WA_DeleteOnClose);
        enroll->fillFrom(p);
        enroll->show();
    }
    // The review survey is emitted before patientChosen, and both are emitted before accept ends
    // the dialog.
    if (survey)
        emit reviewSurveyChosen(p, *survey);
    emit patientChosen(p, next);
    accept();
}

void frmbrowse::deletePatient(const PatientRecord& p) {
    Messages& m = m_context.services.messages;
    // There are two confirmations: a Yes/No question with No as the default, then the exact,
    // case-sensitive text YES. Cancelling the input or typing anything else deletes nothing.
    if (!m.askYesNoDefaultNo(
            QStringLiteral("This will Delete ") + p.ptname +
                QStringLiteral("'s records, incuding surveys and supplements, are you sure you want to do "
                               "this?"),
            ErrorTrap::ProductTitle, MsgIcon::Question))
        return;
    bool ok = false;
    const QString reply = m.inputText(
        QStringLiteral("Delete Confirmation"),
        QStringLiteral("Please type YES to delete ") + p.ptname + QStringLiteral("'s file"), QString(), &ok);
    if (!ok || reply != QLatin1String("YES")) {
        m.show(QStringLiteral("That is incorect."), ErrorTrap::ProductTitle, MsgIcon::Information);
        return;
    }
    Patients::DeletePatient(m_context.db, p.ptsysid);
    // An unsaved survey of the patient (complaints and all) goes with the records.
    SurveyDrafts::remove(m_context.services.DraftFolder, p.ptsysid);
    // The list stays as searched, less the patient; the row below moves up into place.
    const int row = m_grid->currentIndex().row();
    // The row is read before the refill. Deleting row 2 of 5 lists 4 rows and selects the new row
    // 2, formerly row 3. With no query stored the list becomes empty.
    fill(m_query ? m_query() : PatientList{}, row);
}

void frmbrowse::cmdCancel_Click() {
    // Closes with reject. No signal is emitted, so the session's current patient is unchanged.
    reject();
}
