#include "app/OverdueViewer.h"

#include "app/ErrorTrap.h"
#include "app/Messages.h"
#include "app/OverdueSurveys.h"
#include "app/Session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int SurIdColumn = 4;
int twipsToPixels(int twips) {
    return twips / 15;
}
} // namespace

OverdueViewer::OverdueViewer(Session& s, QWidget* parent)
    : QWidget(parent), m_session(s), m_caption(new QLabel(QStringLiteral("Patients Due For A New Survey"))),
      m_grid(new QTableView), m_model(new QStandardItemModel(0, 5, this)), m_buttons(new QWidget),
      m_datafire(new QTimer(this)) {
    setObjectName(QStringLiteral("OverdueViewer"));
    m_caption->setObjectName(QStringLiteral("lblGridCaption"));
    m_caption->setStyleSheet(QStringLiteral("background: #1f5f66; color: white; font-weight: bold; padding: 6px;"));
    m_grid->setObjectName(QStringLiteral("datagrid1"));
    m_model->setHorizontalHeaderLabels({QStringLiteral("Patient Name"), QStringLiteral("Patient Phone"),
                                        QStringLiteral("Date of Last Survey"), QStringLiteral("Display"),
                                        QStringLiteral("Sur_ID")});
    m_grid->setModel(m_model);
    m_grid->setColumnHidden(SurIdColumn, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setStyleSheet(QStringLiteral("QTableView { alternate-background-color: #f1f7f7; gridline-color: #d5e3e4; }"
                                         "QHeaderView::section { background: #e6f0f0; padding: 4px; border: none;"
                                         "  border-right: 1px solid #d5e3e4; font-weight: bold; }"));

    m_buttons->setObjectName(QStringLiteral("btnContainer"));
    auto* hide = new QPushButton(QStringLiteral("Hide Current Record"));
    hide->setObjectName(QStringLiteral("cmdHide"));
    hide->setToolTip(QStringLiteral("Select name above and click here to remove from the list."));
    auto* close = new QPushButton(QStringLiteral("Close Over Due Viewer"));
    close->setObjectName(QStringLiteral("cmdCloseODS"));
    close->setToolTip(QStringLiteral("Close Viewer"));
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

    m_datafire->setObjectName(QStringLiteral("Datafire"));
    m_datafire->setSingleShot(true);
    m_datafire->setInterval(100);
    connect(m_datafire, &QTimer::timeout, this, &OverdueViewer::runQuery);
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
                m_selectedSurveyId = m_model->item(current.row(), SurIdColumn)->text().toInt();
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
    m_model->removeRows(0, m_model->rowCount());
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
        m_filling = true;
        m_model->removeRows(0, m_model->rowCount());
        for (const auto& r : rows) {
            QList<QStandardItem*> cells{new QStandardItem(r.ptname), new QStandardItem(r.ptphone),
                                        new QStandardItem(r.Surv_Dat.toString(QStringLiteral("MM/dd/yyyy h:mm AP"))),
                                        new QStandardItem(QString::number(r.Display)),
                                        new QStandardItem(QString::number(r.Sur_ID))};
            m_model->appendRow(cells);
        }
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
        m_selectedSurveyId = m_model->item(current.row(), SurIdColumn)->text().toInt();
        OverdueSurveys::hide(m_session.db, m_selectedSurveyId);
        emit refreshRequested();
    });
}
