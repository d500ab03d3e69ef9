#pragma once

#include <QDate>
#include <QString>

class Database;

// What the main window's front page tells at a glance.
namespace DashboardCounts {

struct Counts {
    QString clinicName; // empty while the clinic has not been set up
    int patients = 0;
    int surveysThisMonth = 0;
    // Schedule rows whose refill date falls from today through the sixth day after it.
    int refillsThisWeek = 0;
};

// One small query each; dates bound, as the rest of the program stores them.
Counts read(Database& db, const QDate& today);

} // namespace DashboardCounts
