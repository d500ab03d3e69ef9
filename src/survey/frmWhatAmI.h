#pragma once

#include <QDialog>
#include <QString>
#include <array>

struct Services;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// What the reference guide shows of one supplement.
struct ReferenceGuideData {
    QString name, description;
    int pillsPerDose = 0, dosesPerDay = 0;
    QString instructions;
    int vegetarian = 0;                               // 1: a vegetarian product
    QString clinicalNote, referenceText, bottleSizes; // bottleSizes: a pipe list, "|90|360|"
    // Upon arising, breakfast, 10 a.m., lunch, 3 p.m., supper, 7 p.m., before sleep.
    std::array<QString, 8> timesOfDay;
};

// Fills the reference guide for one supplement and shows it modally over owner.
void ShowReferenceGuide(Services& services, QWidget* owner, const ReferenceGuideData& data);

// "Supplement Reference Guide": one supplement's details, read only. "?" opens the
// reference text in a larger window.
class frmWhatAmI : public QDialog {
    Q_OBJECT
public:
    frmWhatAmI(Services& services, const ReferenceGuideData& guide, QWidget* parent = nullptr);

    void cmdExpand_Click();
    void cmdSave_Click();

private:
    Services& m_services;
    QLineEdit* m_txtName;
    QPlainTextEdit* m_txtDesc;
    QLineEdit* m_txttpd;
    QLineEdit* m_txtnpd;
    QPlainTextEdit* m_txtInst;
    QListWidget* m_lstBotCount;
    QPlainTextEdit* m_txtCRGInfo;
    QPushButton* m_cmdExpand;
    QLineEdit* m_txtVeg;
    QPlainTextEdit* m_txtCN;
    std::array<QLineEdit*, 8> m_times;
    QPushButton* m_cmdSave;
};
