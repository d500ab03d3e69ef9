#pragma once

#include "reports/PrintContext.h"

#include <QDialog>

class QSpinBox;

// "Print Menu": which blank paper form to print.
class frmPrintMenu : public QDialog {
    Q_OBJECT
public:
    explicit frmPrintMenu(QWidget* parent = nullptr);

signals:
    void surveyFormsChosen();
    void blankSchedulerChosen();
};

// The form printer: how many of a blank form, then the printer.
class frmprintStuff : public QDialog {
    Q_OBJECT
public:
    enum class Mode { SSF, Blank };

    frmprintStuff(PrintContext context, Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    QSpinBox* countBox() const { return m_txtsupperday; }

private:
    void cmdSave_Click();

    PrintContext m_context;
    Mode m_mode;
    QSpinBox* m_txtsupperday;
};
