#include "app/OverdueViewer.h"

#include "app/OverdueSurveys.h"
#include "app/Session.h"
#include "controls/ScreenKit.h"
#include "core/Clock.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
int twipsToPixels(int twips) {
    return twips / 15;
}
} // namespace

OverdueViewer::OverdueViewer(Session& s, QWidget* parent)
    : QWidget(parent), m_session(s), m_caption(ScreenKit::gridCaption(QStringLiteral("Patients Due For A New Survey"),
                                                                      QStringLiteral("lblGridCaption"))),
      m_grid(new QTableView), m_model(new RowModel({QStringLiteral("Patient Name"), QStringLiteral("Patient Phone"),
                                                    QStringLiteral("Date of Last Survey"), QStringLiteral("Display")},
                                                   this)),
      m_buttons(new QWidget) {
    setObjectName(QStringLiteral("OverdueViewer"));
    ScreenKit::setupGrid(m_grid, QStringLiteral("datagrid1"));
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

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
    QWidget::hide();
}

void OverdueViewer::Layout(const QString& screenMode) {
    QFont gridFont = font();
    QFont headFont = font();
    if (screenMode == QLatin1String("800 x 600")) {
        m_grid->setColumnWidth(0, twipsToPixels(3500));
        m_grid->setColumnWidth(1, twipsToPixels(1500));
        m_grid->setColumnWidth(2, twipsToPixels(3000));
        gridFont.setPointSizeF(12.5);
        headFont.setPointSizeF(13.5);
    } else {
        m_grid->setColumnWidth(1, 150);
        m_grid->setColumnWidth(2, 190);
        m_grid->setColumnWidth(3, 70);
    }
    // The name column takes the room the fixed widths leave; in the small layout it keeps its width.
    m_grid->horizontalHeader()->setSectionResizeMode(
        0, screenMode == QLatin1String("800 x 600") ? QHeaderView::Interactive : QHeaderView::Stretch);
    m_grid->setFont(gridFont);
    m_grid->horizontalHeader()->setFont(headFont);
}

void OverdueViewer::Open(bool announceEmpty) {
    m_announceEmpty = announceEmpty;
    m_datafire->start();
}

void OverdueViewer::Close() {
    m_datafire->stop();
    QWidget::hide();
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

void OverdueViewer::runQuery() {
    ErrorTrap::guard(m_session, QStringLiteral("frmmain"), QStringLiteral("Datafire_Timer"), [&] {
        m_datafire->stop();
        const QList<OverdueSurveys::Row> rows =
            OverdueSurveys::query(m_session.db, m_session.clock.today(), m_session.PrefOverdueDays);
        QList<RowModel::Row> shown;
        for (const auto& r : rows)
            shown.append({r.Sur_ID,
                          {r.ptname, r.ptphone, r.Surv_Dat.toString(QStringLiteral("MM/dd/yyyy h:mm AP")),
                           QString::number(r.Display)}});
        m_filling = true;
        m_model->setRows(std::move(shown));
        m_filling = false;
        m_selectedSurveyId = 0;
        if (!rows.isEmpty()) {
            show();
        } else if (m_announceEmpty) {
            m_session.messages.show(QStringLiteral("There are no overdue patients at this time."),
                                    QStringLiteral("Pellora"), MsgIcon::Information);
        }
    });
}

void OverdueViewer::refresh() {
    m_announceEmpty = false;
    runQuery();
}

void OverdueViewer::hideCurrentRecord() {
    ErrorTrap::guard(m_session, QStringLiteral("frmmain"), QStringLiteral("cmdHide_Click"), [&] {
        // The row the user has on screen, whatever its phone cell holds; none: nothing to hide.
        const QModelIndex current = m_grid->currentIndex();
        if (!current.isValid())
            return;
        m_selectedSurveyId = m_model->idAt(current.row());
        OverdueSurveys::hide(m_session.db, m_selectedSurveyId);
        emit refreshRequested();
    });
}
