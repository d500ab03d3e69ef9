#pragma once

#include "supplements/DoseCalc.h"
#include "supplements/ScheduleSlots.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QList>
#include <QSpinBox>
#include <QWidget>
#include <array>
#include <optional>

class QPlainTextEdit;
class QPushButton;
struct Services;

// A spin box that tells the user's own changes (arrows, keys, typing) from the program's.
class DoseSpin : public QSpinBox {
    Q_OBJECT
public:
    explicit DoseSpin(const QString& objectName, QWidget* parent = nullptr);
    // Sets the value as the program; userChanged does not follow.
    void setByProgram(int value);

signals:
    void userChanged(int before, int after);

private:
    int m_last = 1;
    bool m_program = false;
};

// The bottle-size drop-down: filled again from the catalogue's sizes each time it opens.
class BottleSizeBox : public QComboBox {
    Q_OBJECT
public:
    explicit BottleSizeBox(QWidget* parent = nullptr);
    void showPopup() override;

signals:
    void aboutToOpen();
};

// A time-of-day box: up to three digits, its text selected when it takes the focus.
class TimeOfDayBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TimeOfDayBox(const QString& objectName, QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// The rule that the times of day hold no more than pills x doses, as every screen with the
// eight boxes checks it: false (with the message, the changed box focused and selected) when
// they hold more. An emptied changed box reads 0 again first.
bool CheckTimeTotals(Services& s, QLineEdit* changed, int pills, int doses, const QList<QLineEdit*>& times);

// The dosage of one supplement: bottles, bottle size, pills per dose, doses per day, the
// eight times of day, the instructions and the refill date worked out from them. Shared by
// the dosage schedule screen and the supplement wizard.
class DosePanel : public QWidget {
    Q_OBJECT
public:
    // Without bottles the number of bottles and the bottle wizard are not shown and one
    // bottle is assumed.
    DosePanel(Services& s, bool withBottles, QWidget* parent = nullptr);

    // Shows a slot: its sizes with its own size appended and chosen, one bottle, its dosage,
    // times and instructions. The times are checked once, after all are in.
    void load(const ScheduleSlot& slot);
    // Writes the dosage into the slot; refused with a message (and false) when the times
    // exceed the limit or no bottle size or refill date is there, or when the times fall
    // short of the dosage and the clinician does not keep them so.
    bool store(ScheduleSlot& slot);
    // Back to empty: no supplement, one pill once a day, every time 0.
    void clear();

    // The time-of-day check runs only while armed (from load to store or clear).
    void setArmed(bool armed) { m_armed = armed; }
    bool armed() const { return m_armed; }

    // The rule that the times of day hold no more than pills x doses; false (with the
    // message, the changed box focused and selected) when they do.
    bool CheckScheduleTotals(QLineEdit* changed);
    // Works out the refill date again; keeps the last one when an input is missing.
    void FigureDate();

    // The bottle wizard's choice: shown as the user would set it, the sizes reduced to one.
    void applyBottleChoice(int bottles, int size, int pills, int doses);

    std::optional<int> bottleSize() const;
    std::optional<QDateTime> refillDate() const { return m_refill; }
    int bottles() const;
    int pills() const;
    int doses() const;
    QString instructions() const;
    QLineEdit* timeBox(int i) const { return m_times[size_t(i)]; }
    QString productName() const { return m_productName; }
    QString bottleSizesText() const { return m_supbotquans; }

signals:
    // "How Many Bottles Do I Need?"
    void bottleWizardRequested();

private:
    void fillSizes();
    DoseCalc::TotalsCheck timeTotals() const;
    void onPillsChanged(int value);
    void onDosesChanged(int value);
    void onTimeChanged(TimeOfDayBox* box);
    void showRefill();

    Services& m_services;
    bool m_withBottles;
    bool m_armed = false;
    bool m_loading = false;
    QString m_supbotquans;
    QString m_productName;
    std::optional<QDateTime> m_refill;

    DoseSpin* m_txtNumofBots = nullptr;
    BottleSizeBox* m_cboBotcount;
    DoseSpin* m_txtsupnum;
    DoseSpin* m_txttimesperday;
    QLineEdit* m_txtexpiredate;
    QPlainTextEdit* m_txtSupInstructions;
    std::array<TimeOfDayBox*, 8> m_times{}; // Upon Arising ... Before Sleep
    QPushButton* m_wizardButton = nullptr;
};
