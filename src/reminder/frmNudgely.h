#pragma once

#include "reminder/DueList.h"
#include "reminder/ReminderSettings.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

class Database;
class QMenu;
class QSystemTrayIcon;
class QTableView;
class QTimer;
class RowModel;
struct Services;

struct NudgelyContext {
    NudgelyContext(Services& s, Database& database) : services(s), db(database) {}

    Services& services;
    Database& db;
    // Inside the main program's tour the window is only shown.
    bool inTour = false;
    // Plays a sound file without waiting; false when it could not.
    std::function<bool(const QString&)> playSound;
};

// The refill reminder: who runs out of a supplement soon, with a phone number to call.
class frmNudgely : public QWidget {
    Q_OBJECT
public:
    explicit frmNudgely(NudgelyContext context, QWidget* parent = nullptr);
    ~frmNudgely() override;

    // Reads the settings and the due list; false when nothing is due (nothing is shown and
    // no sound plays).
    bool Form_Load();

    void cmdSnooze_Click();
    void SnoozeTick();
    void cmOK_Click();
    void cmdpref_Click();
    // The tray menu.
    void openNow();
    void exitNudgely();

    const QList<DueRefill>& rows() const { return m_rows; }
    const ReminderSettings& settings() const { return m_settings; }
    int minuteCounter() const { return m_minutes; }
    bool snoozing() const;
    // Where the desktop has no tray, snoozing leaves a small window that opens Nudgely again
    // or ends it, as the tray's menu would.
    void setTrayAvailable(bool available) { m_trayAvailable = available; }
    QWidget* snoozedWindow() const { return m_snoozed; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QMenu* trayMenu() const { return m_menu; }

signals:
    // "Ok" or "Exit Nudgely": the reminder program ends.
    void endRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void playReminderSound();
    void hideTray();
    void showSnoozedWindow();
    void bringBack();

    NudgelyContext m_context;
    ReminderSettings m_settings;
    QList<DueRefill> m_rows;
    QPixmap m_background;
    int m_minutes = 0;
    bool m_trayAvailable;
    int m_trayFrame = 0;
    QPixmap m_trayPictures[2];

    QTableView* m_dgrid1;
    RowModel* m_model;
    QTimer* m_snoozeTimer;
    QTimer* m_trayTimer;
    QSystemTrayIcon* m_tray;
    QMenu* m_menu;
    QWidget* m_snoozed = nullptr; // made on the first snooze without a tray
};
