#include "patients/frmbrowse.h"

#include "app/ErrorTrap.h"
#include "app/Messages.h"
#include "app/Session.h"
#include "data/Database.h"
#include "patients/frmptenroll.h"
#include "survey/SurveyStore.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmbrowse");

QPushButton* button(const char* name, const QString& caption, const QString& tip = {}) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    // Return belongs to the search box, never to a button that happens to be the default.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* readOnlyBox(const char* name) {
    auto* box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFixedWidth(110);
    return box;
}

} // namespace

frmbrowse::frmbrowse(Session& s, Mode mode, PatientHandover handover, QWidget* parent)
    : QDialog(parent), m_session(s), m_mode(mode), m_handover(std::move(handover)),
      // Deletion lists patients whatever CallerMode an earlier screen left behind.
      m_review(mode == Mode::Choose && s.CallerMode == CallerModes::ReviewSurv),
      m_ISAniLabel1(
          new QLabel(mode == Mode::Delete ? QStringLiteral("Patient Deletions") : QStringLiteral("Patient Browse"))),
      m_grid(new QTableView), m_model(new QStandardItemModel(0, m_review ? 8 : 7, this)), m_txtSearch(new QLineEdit),
      m_cmdLnameSearch(button("cmdLnameSearch", QStringLiteral("Last Name"), QStringLiteral("Last name search"))),
      m_cmdLikeSearch(button("cmdLikeSearch", QStringLiteral("\"Like\""), QStringLiteral("\"Like\" Search"))),
      m_cmdReset(button("cmdReset", QStringLiteral("Reset"), QStringLiteral("Clear Search"))),
      m_txtptsex(readOnlyBox("txtptsex")), m_txtptage(readOnlyBox("txtptage")),
      m_cmdOK(button("cmdOK", mode == Mode::Delete ? QStringLiteral("Delete") : QStringLiteral("OK"))),
      m_cmdCancel(button("cmdCancel", QStringLiteral("Cancel"))), m_datafire(new QTimer(this)) {
    setObjectName(kModule);
    setWindowTitle(m_ISAniLabel1->text());

    m_ISAniLabel1->setObjectName(QStringLiteral("ISAniLabel1"));
    m_ISAniLabel1->setStyleSheet(QStringLiteral("background: #1f5f66; color: white; font-size: 14pt;"
                                                " font-weight: bold; padding: 8px 12px;"));

    m_grid->setObjectName(QStringLiteral("datagrid1"));
    QStringList captions{QStringLiteral("ptsysid"),       QStringLiteral("ptid"),  QStringLiteral("Patient Name"),
                         QStringLiteral("Patient Phone"), QStringLiteral("ptSex"), QStringLiteral("ptAgeRef"),
                         QStringLiteral("ptVegetarian")};
    if (m_review) {
        captions[ColPhone] = QStringLiteral("Survey Date");
        captions << QStringLiteral("Sur_ID");
    }
    m_model->setHorizontalHeaderLabels(captions);
    m_grid->setModel(m_model);
    for (int column : {ColId, ColPtid, ColSex, ColAge, ColVeg, ColSurId})
        m_grid->setColumnHidden(column, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 10);
    m_grid->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(ColPhone, QHeaderView::Fixed);
    m_grid->setColumnWidth(ColPhone, m_review ? 190 : 160);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->setStyleSheet(QStringLiteral("QTableView { alternate-background-color: #f1f7f7; gridline-color: #d5e3e4; }"
                                         "QHeaderView::section { background: #e6f0f0; padding: 4px; border: none;"
                                         "  border-right: 1px solid #d5e3e4; font-weight: bold; }"));

    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_txtSearch->setPlaceholderText(QStringLiteral("Search text"));
    m_txtSearch->setClearButtonEnabled(true);
    m_cmdOK->setMinimumWidth(90);
    m_cmdCancel->setMinimumWidth(90);

    auto* search = new QHBoxLayout;
    search->addWidget(m_txtSearch, 1);
    search->addWidget(m_cmdLnameSearch);
    search->addWidget(m_cmdLikeSearch);
    search->addWidget(m_cmdReset);

    auto* details = new QHBoxLayout;
    details->addWidget(new QLabel(QStringLiteral("Patient Gender")));
    details->addWidget(m_txtptsex);
    details->addSpacing(16);
    details->addWidget(new QLabel(QStringLiteral("Age Group")));
    details->addWidget(m_txtptage);
    details->addStretch();
    details->addWidget(m_cmdOK);
    details->addWidget(m_cmdCancel);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 16);
    body->setSpacing(10);
    body->addLayout(search);
    body->addWidget(m_grid, 1);
    body->addLayout(details);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ISAniLabel1);
    layout->addLayout(body, 1);
    resize(640, 500);

    if (m_review) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_txtSearch, m_cmdLnameSearch, m_cmdLikeSearch, m_cmdReset})
            w->hide();
    }
    m_cmdOK->setEnabled(false);
    m_grid->setEnabled(false);

    connect(m_cmdLnameSearch, &QPushButton::clicked, this, &frmbrowse::CmdLnameSearch_Click);
    connect(m_cmdLikeSearch, &QPushButton::clicked, this, &frmbrowse::cmdLikeSearch_Click);
    connect(m_cmdReset, &QPushButton::clicked, this, &frmbrowse::cmdReset_Click);
    connect(m_txtSearch, &QLineEdit::returnPressed, this, &frmbrowse::CmdLnameSearch_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmbrowse::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmbrowse::cmdCancel_Click);
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_mode == Mode::Choose && m_cmdOK->isEnabled())
            cmdOK_Click();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { rowChanged(current.isValid() ? current.row() : -1); });

    m_datafire->setObjectName(QStringLiteral("Datafire"));
    m_datafire->setSingleShot(true);
    connect(m_datafire, &QTimer::timeout, this, &frmbrowse::Datafire);
    m_datafire->start(100);
}

void frmbrowse::Datafire() {
    m_datafire->stop();
    ErrorTrap::guard(m_session, kModule, QStringLiteral("Datafire"), [&] {
        Database& db = m_session.db;
        if (m_review)
            runQuery([&db] { return Patients::ReviewList(db); });
        else
            runQuery([&db] { return Patients::AllPatients(db); });
    });
}

void frmbrowse::cmdLikeSearch_Click() {
    ErrorTrap::guard(m_session, kModule, QStringLiteral("cmdLikeSearch_Click"), [&] {
        Database& db = m_session.db;
        runQuery([&db, text = m_txtSearch->text()] { return Patients::LikeSearch(db, text); });
    });
}

void frmbrowse::CmdLnameSearch_Click() {
    ErrorTrap::guard(m_session, kModule, QStringLiteral("CmdLnameSearch_Click"), [&] {
        Database& db = m_session.db;
        runQuery([&db, text = m_txtSearch->text()] { return Patients::LastNameSearch(db, text); });
    });
}

void frmbrowse::cmdReset_Click() {
    ErrorTrap::guard(m_session, kModule, QStringLiteral("cmdReset_Click"), [&] {
        m_txtSearch->clear();
        Database& db = m_session.db;
        runQuery([&db] { return Patients::AllPatients(db); });
    });
}

void frmbrowse::runQuery(std::function<PatientList()> query) {
    const PatientList rows = query();
    m_query = std::move(query);
    fill(rows, 0);
}

void frmbrowse::fill(const PatientList& rows, int currentRow) {
    m_rows = rows;
    m_filled = true;
    m_model->removeRows(0, m_model->rowCount());
    const QLocale locale;
    for (const PatientRecord& p : rows) {
        QList<QStandardItem*> items{
            new QStandardItem(QString::number(p.ptsysid)),
            new QStandardItem(p.ptid),
            new QStandardItem(p.ptname),
            new QStandardItem(m_review ? locale.toString(p.survDat, QLocale::ShortFormat) : p.ptphone),
            new QStandardItem(QString::number(p.ptSex)),
            new QStandardItem(QString::number(p.ptAgeRef)),
            new QStandardItem(QString::number(p.ptVegetarian))};
        if (m_review)
            items << new QStandardItem(QString::number(p.surId));
        m_model->appendRow(items);
    }
    const bool any = !rows.isEmpty();
    m_cmdOK->setEnabled(any);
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

std::optional<PatientRecord> frmbrowse::currentPatient() const {
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows[row];
}

void frmbrowse::cmdOK_Click() {
    const bool deleting = m_mode == Mode::Delete;
    ErrorTrap::guard(m_session, kModule, deleting ? QStringLiteral("cmdOK_Click") : QStringLiteral("oktimer_fire"),
                     [&] {
                         const std::optional<PatientRecord> p = currentPatient();
                         if (!p)
                             throw AppError(ErrorNumber::NoCurrentRecord,
                                            QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                                           "deleted. Requested operation requires a current record."));
                         if (deleting)
                             deletePatient(*p);
                         else
                             choose(*p);
                     });
}

void frmbrowse::choose(const PatientRecord& p) {
    Session& s = m_session;
    // A survey removed at another workstation fails here, with the list still on screen.
    if (m_review)
        LoadSurvey(s, p.surId);
    // Every branch leaves the whole current patient behind, so nothing later reads the
    // diet or sex of a patient chosen before.
    s.CurrentPatientId = p.ptsysid;
    s.CurrentPatientName = p.ptname;
    s.CurrentPatientSex = p.ptSex;
    s.CurrentPatientVegetarian = p.ptVegetarian;
    hide();

    const QString& mode = s.CallerMode;
    if (m_review) {
        s.CurrentSurveyId = p.surId;
        s.SurveyViewOnly = true;
        s.SurveyChanged = true;
        if (m_handover.reviewSurvey)
            m_handover.reviewSurvey();
    } else if (mode == CallerModes::Survey) {
        if (!s.SurveyViewOnly) {
            if (m_handover.startSurvey)
                m_handover.startSurvey(Patients::SurveyHeaderFor(p.ptname, s.clock.today()));
        } else if (m_handover.chooseStoredSurvey) {
            m_handover.chooseStoredSurvey(QStringLiteral("Survey for ") + p.ptname);
        }
    } else if (mode == CallerModes::EditPatient) {
        s.EditingPatient = true;
        auto* enroll = new frmptenroll(s, PatientHandover{}, parentWidget());
        enroll->setAttribute(Qt::WA_DeleteOnClose);
        enroll->fillFrom(p);
        enroll->show();
    } else if (mode == CallerModes::Supwiz) {
        if (m_handover.setWizardTitle)
            m_handover.setWizardTitle(QStringLiteral("Scheduling for ") + p.ptname);
    } else if (mode == CallerModes::SchBrowse || mode == CallerModes::CompSurv) {
        if (m_handover.setPatientBox)
            m_handover.setPatientBox(p.ptname);
    }
    accept();
}

void frmbrowse::deletePatient(const PatientRecord& p) {
    Messages& m = m_session.messages;
    if (!m.askYesNo(QStringLiteral("This will Delete ") + p.ptname +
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
    Patients::DeletePatient(m_session.db, p.ptsysid);
    // The list stays as searched, less the patient; the row below moves up into place.
    const int row = m_grid->currentIndex().row();
    fill(m_query ? m_query() : PatientList{}, row);
}

void frmbrowse::cmdCancel_Click() {
    reject();
}
