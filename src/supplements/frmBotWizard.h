#pragma once

#include "supplements/BotCounter.h"

#include <QDialog>
#include <array>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
struct Services;

// What the bottle wizard hands back to the dosage.
struct BottleChoice {
    int bottles = 0;
    int size = 0;
    int pills = 0;
    int doses = 0;
};

// "How Many Bottles Should I Use?": the course in days, the dosage, then one option per
// bottle size of the supplement.
class frmBotWizard : public QDialog {
    Q_OBJECT
public:
    static constexpr int OptionCount = 11;

    frmBotWizard(Services& s, const QString& bottleSizes, const QString& productName, int pills, int doses,
                 QWidget* parent = nullptr);

    // The option chosen when the wizard finished; nothing after Cancel.
    std::optional<BottleChoice> choice() const { return m_choice; }

    void goNext();
    void goBack();
    void finish();
    int step() const;
    QRadioButton* option(int i) const { return m_options[size_t(i)]; }
    QPushButton* finishButton() const { return m_cmdFinish; }

private:
    void countBottles();
    void updateButtons();

    Services& m_services;
    QString m_bottleSizes;
    QString m_productName;
    BottleOptions m_rows{};
    std::optional<BottleChoice> m_choice;

    QStackedWidget* m_pages;
    QSpinBox* m_txtNumofDays;
    QSpinBox* m_txtsupnum;
    QSpinBox* m_txttimesperday;
    QButtonGroup* m_group;
    std::array<QRadioButton*, OptionCount> m_options{};
    QPushButton* m_cmdBack;
    QPushButton* m_cmdNext;
    QPushButton* m_cmdFinish;
};
