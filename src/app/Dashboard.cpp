/*
 * Builds the dashboard's widgets and keeps them current. Show events and activations of the
 * top-level window go through refreshSoon, which folds them into one delayed refresh. That refresh
 * redates the page and asks the available callback which action buttons may be enabled. While the
 * database is open, it also reads the counts. standInFor ties this page's visibility to another
 * widget through the same event filter.
 */
#include "app/Dashboard.h"

#include "app/Session.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "data/Database.h"
#include "data/ServerSetup.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// key is what actionChosen emits; name becomes the button's object name, caption its text and tip
// its tool tip.
struct Action {
    const char* key;
    const char* name;
    const char* caption;
    const char* tip;
};

// The most used actions of a working day, by their navigation keys.
const Action kActions[] = {
    {"New Survey", "cmdDashNewSurvey", "Add New Survey", "Start a survey for a new or an existing patient"},
    {"Edit Patient", "cmdDashFindPatient", "Find Patient", "Find a patient and look at or change the details"},
    {"Print Education", "cmdDashPrintEducation", "Print Education", "Print education documents"},
};

// The role is stored in the dashboard property, so labels can be told apart by role as well as by
// object name.
QLabel* label(const char* name, const char* role) {
    auto* l = new QLabel;
    l->setObjectName(QLatin1String(name));
    l->setProperty("dashboard", QLatin1String(role));
    return l;
}

} // namespace

Dashboard::Dashboard(Session& s, std::function<bool(const QString&)> available, QWidget* parent)
    : QWidget(parent), m_session(s), m_available(std::move(available)), m_clinic(label("lblClinicName", "clinic")),
      m_today(label("lblToday", "date")), m_patients(label("lblPatients", "count")),
      m_surveys(label("lblSurveysThisMonth", "count")), m_refills(label("lblRefillsThisWeek", "count")),
      m_dataInUse(label("lblDataInUse", "source")) {
    setObjectName(QStringLiteral("Dashboard"));
    m_clinic->setText(QStringLiteral("Pellora"));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(16);
    for (const Action& a : kActions) {
        auto* b = new QPushButton(QLatin1String(a.caption));
        b->setObjectName(QLatin1String(a.name));
        b->setToolTip(QLatin1String(a.tip));
        b->setProperty("dashboardAction", true);
        b->setProperty("navigationKey", QLatin1String(a.key));
        b->setMinimumSize(200, 72);
        b->setCursor(Qt::PointingHandCursor);
        // Buttons start disabled, and only refresh enables those whose navigation key the
        // available callback accepts.
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, key = QLatin1String(a.key)] { emit actionChosen(key); });
        actions->addWidget(b);
        m_actions << b;
    }
    actions->addStretch();

    auto* counts = new QGridLayout;
    counts->setHorizontalSpacing(48);
    counts->setVerticalSpacing(2);
    const std::pair<QLabel*, const char*> tiles[] = {
        {m_patients, "Patients"}, {m_surveys, "Surveys this month"}, {m_refills, "Refills due this week"}};
    int column = 0;
    for (const auto& [number, caption] : tiles) {
        // A dash stays on show until the first successful read of the counts.
        number->setText(QStringLiteral("-"));
        auto* text = new QLabel(QLatin1String(caption));
        text->setProperty("dashboard", QLatin1String("countCaption"));
        counts->addWidget(number, 0, column);
        counts->addWidget(text, 1, column);
        ++column;
    }
    // Stretch in the column after the last tile keeps the tiles packed to the left.
    counts->setColumnStretch(column, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(6);
    layout->addWidget(m_clinic);
    layout->addWidget(m_today);
    layout->addSpacing(36);
    layout->addLayout(actions);
    layout->addSpacing(40);
    layout->addLayout(counts);
    layout->addStretch();
    // Several workstations may each have a file besides the clinic's server: say which one is live.
    m_dataInUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_dataInUse);
}

void Dashboard::standInFor(QWidget* other) {
    m_other = other;
    other->installEventFilter(this);
    // The page starts out in the opposite state to other, and the event filter keeps it so
    // whenever other is shown or hidden later.
    setHidden(!other->isHidden());
}

void Dashboard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window that returns to the front may have a new patient or survey behind it.
    if (window() != m_watchedWindow) {
        // The page can end up in a different top-level window, so the filter goes on whichever
        // window holds it now.
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    refreshSoon();
}

bool Dashboard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_other && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        setHidden(!m_other->isHidden());
    else if (watched == m_watchedWindow && event->type() == QEvent::WindowActivate && isVisible())
        refreshSoon();
    // Events are passed on to the base class, never swallowed here.
    return QWidget::eventFilter(watched, event);
}

void Dashboard::refreshSoon() {
    // Requests that arrive while a refresh is waiting are folded into it, so a burst of shows and
    // activations costs one read.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // As the grids are filled: once the window is up and painted, not while it opens.
    QTimer::singleShot(100, this, [this] {
        m_refreshPending = false;
        refresh();
    });
}

void Dashboard::refresh() {
    const QDate today = m_session.clock.today();
    m_today->setText(QLocale().toString(today, QLocale::LongFormat));
    for (QPushButton* b : m_actions)
        b->setEnabled(m_available && m_available(b->property("navigationKey").toString()));
    if (!m_session.db.isOpen()) // shut down, or a restore under way
        return;
    // The data source line is set before the counts are read, so it changes even when the read
    // fails.
    m_dataInUse->setText(ServerSetup::dataInUse(m_session.db));
    try {
        m_counts = DashboardCounts::read(m_session.db, today);
    } catch (const AppError&) {
        // The counts only inform: a database busy at another workstation leaves the last
        // ones on show rather than interrupt the user with a message.
        return;
    }
    // An empty clinic name falls back to the product name set at construction.
    m_clinic->setText(m_counts.clinicName.isEmpty() ? QStringLiteral("Pellora") : m_counts.clinicName);
    m_patients->setText(QString::number(m_counts.patients));
    m_surveys->setText(QString::number(m_counts.surveysThisMonth));
    m_refills->setText(QString::number(m_counts.refillsThisWeek));
}
