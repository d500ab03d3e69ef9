#pragma once

#include "reports/PrintContext.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QListWidget;
class QPushButton;

// "Print Education Articles": the patient and clinician documents of any group, chosen by
// hand, printed in the order of the columns.
class frmPrintEducation : public QDialog {
    Q_OBJECT
public:
    static constexpr int Boxes = 15;

    explicit frmPrintEducation(PrintContext context, QWidget* parent = nullptr);

    // The group code of box i of either column ("G1" ... "GM").
    static QString groupOf(int index);
    QCheckBox* patientBox(int index) const { return m_ckpted.value(index); }
    QCheckBox* clinicianBox(int index) const { return m_ckdred.value(index); }

signals:
    // "Custom Ed": the custom article printer instead.
    void customEdChosen();

private:
    void cmdSave_Click();

    PrintContext m_context;
    QList<QCheckBox*> m_ckpted;
    QList<QCheckBox*> m_ckdred;
};

// "Custom Education Articles": the clinic's own articles, several printed at once.
class frmCustEdSelect : public QDialog {
    Q_OBJECT
public:
    explicit frmCustEdSelect(PrintContext context, QWidget* parent = nullptr);

    // Lists the articles; without any the user is told and only Cancel is left.
    void load();
    QListWidget* list() const { return m_lstArticle; }

private:
    void cmdPrint_Click();

    PrintContext m_context;
    QListWidget* m_lstArticle;
    QPushButton* m_cmdPrint;
};
