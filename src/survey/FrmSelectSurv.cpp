/*
 * Lets the user pick one of a patient's completed surveys, listed by date and phone. It hands back
 * either the survey's answers or, in the begin and end date-browse modes, only the survey's date.
 * The constructor wires the screen. Datafire runs once through the deferred fill, queries and
 * fills the grid, and then either shows the dialog itself, application-modal and without blocking,
 * or reports that there are no surveys and rejects. Each change of current row updates m_surveyId
 * through RowColChange, and cmdOK_Click reads it, loads the survey, accepts, and then emits.
 */
#include "survey/FrmSelectSurv.h"

#include "controls/ScreenKit.h"
#include "core/CallerModes.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "survey/DialogLook.h"
#include "survey/SurveyStore.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("FrmSelectSurv");

// A survey with a null ForReview was stored before the column existed: it counts as completed.
const QString kCompletedSurveys = QStringLiteral("SELECT Survey.Sur_ID, Survey.Surv_Dat, ptdata.ptphone FROM Survey "
                                                 "INNER JOIN ptdata ON Survey.PT_ID = ptdata.ptsysid "
                                                 "WHERE Survey.PT_ID = ? AND COALESCE(Survey.ForReview, 0) <> 1 "
                                                 "ORDER BY Survey.Surv_Dat, Survey.Sur_ID");

} // namespace

// patientId is bound into the survey query. patientName appears only in the title, once surveys
// have been found.
FrmSelectSurv::FrmSelectSurv(Services& services, Database& db, int patientId, QString patientName, QString callerMode,
                             QWidget* parent)
    : QDialog(parent), m_services(services), m_db(db), m_patientId(patientId), m_patientName(std::move(patientName)),
      m_callerMode(std::move(callerMode)),
      m_lblmsg(ScreenKit::title(QStringLiteral("Select Survey"), QStringLiteral("lblmsg"))),
      m_datagrid1(new QTableView),
      m_model(new RowModel({QStringLiteral("Survey Date"), QStringLiteral("Patient Phone")}, this)),
      m_cmdOK(ScreenKit::button(QStringLiteral("cmdOK"), QStringLiteral("OK"))),
      m_cmdCancel(ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))) {
    setObjectName(kModule);
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Form_Load"), [&] {
        setWindowTitle(m_lblmsg->text());
        DialogLook::noCloseBox(this);

        ScreenKit::setupGrid(m_datagrid1, QStringLiteral("datagrid1"));
        m_datagrid1->setAccessibleName(QStringLiteral("Surveys"));
        m_datagrid1->setModel(m_model);
        m_datagrid1->horizontalHeader()->setSectionResizeMode(ColDate, QHeaderView::Stretch);
        m_datagrid1->horizontalHeader()->setSectionResizeMode(ColPhone, QHeaderView::Fixed);
        m_datagrid1->setColumnWidth(ColPhone, 160);

        QVBoxLayout* body = ScreenKit::frame(this, m_lblmsg);
        body->addWidget(m_datagrid1, 1);
        body->addLayout(ScreenKit::buttonRow({m_cmdOK, m_cmdCancel}));
        resize(480, 360);

        connect(m_cmdOK, &QPushButton::clicked, this, &FrmSelectSurv::cmdOK_Click);
        connect(m_cmdCancel, &QPushButton::clicked, this, &FrmSelectSurv::cmdCancel_Click);
        // A double-click runs OK directly; the clicked row has already become current, and so
        // already set m_surveyId.
        connect(m_datagrid1, &QTableView::doubleClicked, this, &FrmSelectSurv::cmdOK_Click);
        connect(m_datagrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) {
                    // Tabbing into the grid makes a row current without selecting it; show it chosen.
                    if (current.isValid())
                        m_datagrid1->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
                    // When no row is current, -1 is passed on to RowColChange.
                    RowColChange(current.isValid() ? current.row() : -1);
                });
        ScreenKit::keyboard(this, m_cmdOK, m_cmdCancel);
        m_datafire = ScreenKit::deferredFill(this, QStringLiteral("Datafire"), [this] { Datafire(); });
    });
}

// Begin-date and end-date browsing share one path. Any other mode, including an unknown string,
// picks a whole survey.
bool FrmSelectSurv::isDateMode() const {
    return m_callerMode == CallerModes::BegDateBrowse || m_callerMode == CallerModes::EndDateBrowse;
}

void FrmSelectSurv::Datafire() {
    // Stopping the timer means a direct call and the timed call cannot both fill the grid, and
    // m_filled turns any later call into a no-op.
    if (m_datafire)
        m_datafire->stop();
    if (m_filled)
        return;
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Datafire"), [&] {
        QSqlQuery q = m_db.exec(kCompletedSurveys, {m_patientId});
        const QLocale locale;
        QList<RowModel::Row> rows;
        QList<QDateTime> dates;
        // Rows come in date order, then id order, from the query. The dates are kept in a list
        // parallel to the grid rows, so date mode returns the full QDateTime and not the localised
        // text that is shown.
        while (q.next()) {
            const QDateTime when = DateText::fromDb(q.value(1).toString());
            // The survey id becomes the row id that RowColChange reads back, and the date is shown
            // in the short format of the default locale.
            rows.append({q.value(0).toInt(), {locale.toString(when, QLocale::ShortFormat), q.value(2).toString()}});
            dates << when;
        }
        m_model->setRows(std::move(rows));
        m_dates = std::move(dates);
        m_filled = true;

        if (!m_dates.isEmpty()) {
            m_lblmsg->setText(QStringLiteral("Select Survey for ") + m_patientName);
            setWindowTitle(m_lblmsg->text());
            // No survey is chosen until the user moves to one, so the grid does not start with
            // the focus (it would make its first row current).
            m_cmdOK->setFocus();
            // Shown without waiting here, so the opener (and a test) keeps running.
            setWindowModality(Qt::ApplicationModal);
            show();
            return;
        }
        // With no surveys the dialog is never shown: the user gets the message, survey mode also
        // gets noPriorSurvey, and then the dialog is rejected.
        m_services.messages.show(QStringLiteral("Patient does not have a prior survey."), ErrorTrap::ProductTitle,
                                 MsgIcon::Information);
        // The date modes get no signal here; their opener sees only the rejected result.
        if (!isDateMode())
            emit noPriorSurvey();
        reject();
    });
}

void FrmSelectSurv::RowColChange(int row) {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("RowColChange"), [&] { m_surveyId = m_model->idAt(row); });
}

void FrmSelectSurv::cmdOK_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdOK"), [&] {
        // Date mode ignores m_surveyId and loads no survey, and with an empty list OK does nothing
        // at all.
        if (isDateMode()) {
            if (m_dates.isEmpty())
                return;
            // Without a move the list stands on its first row, as the old record set did.
            const int row = m_datagrid1->currentIndex().isValid() ? m_datagrid1->currentIndex().row() : 0;
            // QList::value returns a default, invalid QDateTime for a row outside the list rather
            // than failing.
            const QDateTime when = m_dates.value(row);
            accept();
            // The flag is true when a begin date was asked for and false for an end date, and the
            // dialog is accepted before receivers run.
            emit dateChosen(when, m_callerMode == CallerModes::BegDateBrowse);
            return;
        }
        // A survey id of 0 means none is chosen. The user is told so, and focus moves to the grid
        // so a row can be picked.
        if (m_surveyId == 0) {
            m_services.messages.show(QStringLiteral("You must select a survey first."), ErrorTrap::ProductTitle,
                                     MsgIcon::Information);
            m_datagrid1->setFocus();
            return;
        }
        // A survey deleted at another workstation fails here, with the list still open.
        const SurveyAnswers survey = LoadSurvey(m_db, m_surveyId);
        // The id and the loaded answers are held in locals, then the dialog is accepted before
        // surveyChosen reaches its receivers.
        const int id = m_surveyId;
        accept();
        emit surveyChosen(id, survey);
    });
}

void FrmSelectSurv::cmdCancel_Click() {
    // Cancel only rejects and emits no signal.
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdCancel_Click"), [&] { reject(); });
}
