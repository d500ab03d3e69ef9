/*
 * Lists, inside the main window, the surveys that OverdueSurveys::query finds overdue, and lets
 * the user hide one or close the list. Open arms the Datafire timer. When it fires, runQuery
 * fetches the rows, refills the RowModel while m_filling is set, and then either shows the widget
 * or closes it. An empty result is announced only when Open asked for it. Hiding a row writes to
 * the database and emits refreshRequested. refresh then reruns the query with m_refreshing set, so
 * a list emptied that way stays visible. Close stops the timer, hides the widget and empties the
 * model.
 */
#include "app/OverdueViewer.h"

#include "app/OverdueSurveys.h"
#include "app/Session.h"
#include "controls/ScreenKit.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Same order as the three titles given to RowModel in the constructor; the header resize modes
// below are indexed by it.
enum Column { ColName, ColPhone, ColDate };
} // namespace

OverdueViewer::OverdueViewer(Session& s, QWidget* parent)
    : QWidget(parent), m_session(s), m_caption(ScreenKit::gridCaption(QStringLiteral("Patients Due For A New Survey"),
                                                                      QStringLiteral("lblGridCaption"))),
      // Display is always 0 for a listed survey; it is the query's, not the user's.
      m_grid(new QTableView), m_model(new RowModel({QStringLiteral("Patient Name"), QStringLiteral("Patient Phone"),
                                                    QStringLiteral("Date of Last Survey")},
                                                   this)),
      m_buttons(new QWidget) {
    setObjectName(QStringLiteral("OverdueViewer"));
    ScreenKit::setupGrid(m_grid, QStringLiteral("datagrid1"));
    m_grid->setAccessibleName(QStringLiteral("Overdue surveys"));
    m_grid->setModel(m_model);
    // The name takes the room there is; phone and date are never cut, whatever the font.
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSectionResizeMode(ColName, QHeaderView::Stretch);
    header->setSectionResizeMode(ColPhone, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColDate, QHeaderView::ResizeToContents);

    m_buttons->setObjectName(QStringLiteral("btnContainer"));
    auto* hide = ScreenKit::button(QStringLiteral("cmdHide"), QStringLiteral("Hide Current Record"),
                                   QStringLiteral("Select name above and click here to remove from the list."));
    auto* close = ScreenKit::button(QStringLiteral("cmdCloseODS"), QStringLiteral("Close Over Due Viewer"),
                                    QStringLiteral("Close Viewer"));
    auto* buttonRow = new QHBoxLayout(m_buttons);
    buttonRow->setContentsMargins(0, 6, 0, 0);
    buttonRow->addWidget(hide);
    buttonRow->addWidget(close);
    buttonRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_buttons);

    // Filled only when asked (Open), not when made.
    m_datafire = ScreenKit::deferredFill(this, QStringLiteral("Datafire"), [this] { runQuery(); });
    m_datafire->stop();
    connect(hide, &QPushButton::clicked, this, &OverdueViewer::hideCurrentRecord);
    connect(close, &QPushButton::clicked, this, &OverdueViewer::Close);
    // A row change made while the model is being refilled is ignored. A change to no row, or past
    // the last row, closes the viewer. Any other change stores that row's survey id as the
    // selection.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_filling)
                    return;
                if (!current.isValid() || current.row() >= m_model->rowCount()) {
                    Close();
                    return;
                }
                m_selectedSurveyId = m_model->idAt(current.row());
            });
    // Starts hidden; only a non-empty result in runQuery shows it.
    QWidget::hide();
}

void OverdueViewer::Layout(const QString& screenMode) {
    // The other layout reads larger; the columns fit their contents either way, so the
    // grid always fills the window's width.
    QFont gridFont = font();
    QFont headFont = font();
    // Only the "800 x 600" mode changes point sizes, to 12.5 for the grid and 13.5 for the header.
    // Any other mode keeps the widget's own font.
    if (screenMode == QLatin1String("800 x 600")) {
        gridFont.setPointSizeF(12.5);
        headFont.setPointSizeF(13.5);
    }
    m_grid->setFont(gridFont);
    m_grid->horizontalHeader()->setFont(headFont);
    // Row height is the grid font's line height plus 10 pixels; a 20-pixel line gives 30-pixel
    // rows.
    m_grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(gridFont).height() + 10);
}

// Only stores the announce flag and starts the timer; the query itself runs in runQuery when the
// timer fires.
void OverdueViewer::Open(bool announceEmpty) {
    m_announceEmpty = announceEmpty;
    m_datafire->start();
}

void OverdueViewer::Close() {
    m_datafire->stop();
    QWidget::hide();
    // The flag keeps the current-row handler quiet while the model is emptied. Otherwise the lost
    // current row would make it call Close again from inside Close.
    m_filling = true;
    m_model->setRows({});
    m_filling = false;
}

bool OverdueViewer::isShowing() const {
    return !isHidden();
}
int OverdueViewer::rowCount() const {
    return m_model->rowCount();
}

// Runs inside ErrorTrap::guard, which handles a failure under the form and handler names given.
// The timer is stopped first, so each start of it leads to one query.
void OverdueViewer::runQuery() {
    ErrorTrap::guard(m_session, QStringLiteral("frmmain"), QStringLiteral("Datafire_Timer"), [&] {
        m_datafire->stop();
        const QList<OverdueSurveys::Row> rows =
            OverdueSurveys::query(m_session.db, m_session.clock.today(), m_session.PrefOverdueDays);
        // While the model is replaced the current row moves. Without the flag, the row handler
        // would close the viewer or store an arbitrary id.
        m_filling = true;
        m_model->setRows(shownRows(rows));
        m_filling = false;
        // Reset after every refill, since the old id may no longer be in the list.
        m_selectedSurveyId = 0;
        if (!rows.isEmpty()) {
            show();
            return;
        }
        // A list emptied by hiding its last row stays until it is closed or opened again;
        // an open that finds nothing leaves no empty grid behind.
        if (m_refreshing)
            return;
        Close();
        // Only an Open(true) run gets here with the flag set; refresh clears it before running.
        if (m_announceEmpty) {
            m_session.messages.show(QStringLiteral("There are no overdue patients at this time."),
                                    QStringLiteral("Pellora"), MsgIcon::Information);
        }
    });
}

// Keeps each row's survey id beside its three shown cells, in the query's order. For example, 3000
// rows spread over 40 distinct days format 40 day strings; every other row is a hash lookup.
QList<RowModel::Row> OverdueViewer::shownRows(const QList<OverdueSurveys::Row>& rows) {
    QList<RowModel::Row> shown;
    shown.reserve(rows.size());
    // Thousands of rows fall on far fewer days: each day is put in words once.
    QHash<QDate, QString> days;
    for (const auto& r : rows) {
        auto day = days.constFind(r.Surv_Dat);
        if (day == days.constEnd())
            day = days.insert(r.Surv_Dat, OverdueSurveys::shownDay(r.Surv_Dat));
        shown.append({r.Sur_ID, {r.ptname, r.ptphone, *day}});
    }
    return shown;
}

void OverdueViewer::refresh() {
    // Cleared, not restored, so timer runs after this one stay silent until Open sets the flag
    // again.
    m_announceEmpty = false;
    // m_refreshing is true only for the length of runQuery and goes back to its old value when
    // refresh returns.
    const QScopedValueRollback refreshing(m_refreshing, true);
    runQuery();
}

// The survey id is read from the grid's current row at the moment of the click, not taken from the
// handler's stored id. With no current row, the user is only told what to do. The list is not
// rerun here: refreshRequested leaves that to whatever is connected to it.
void OverdueViewer::hideCurrentRecord() {
    ErrorTrap::guard(m_session, QStringLiteral("frmmain"), QStringLiteral("cmdHide_Click"), [&] {
        // The row the user has on screen, whatever its phone cell holds; none: say what to do.
        const QModelIndex current = m_grid->currentIndex();
        if (!current.isValid()) {
            m_session.messages.show(QStringLiteral("Click the patient's row in the list first, then Hide Current "
                                                   "Record."),
                                    QStringLiteral("Pellora"), MsgIcon::Information);
            return;
        }
        m_selectedSurveyId = m_model->idAt(current.row());
        OverdueSurveys::hide(m_session.db, m_selectedSurveyId);
        emit refreshRequested();
    });
}
