#pragma once

#include <QDialog>

struct Services;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

// "Clinical Reference Guide Information": a supplement's reference text in a large box,
// in a font size of the user's choice.
class frmtxtExpand : public QDialog {
    Q_OBJECT
public:
    explicit frmtxtExpand(Services& services, QWidget* parent = nullptr);

    // Replaces the box's text (until then "No Data found").
    void setReferenceText(const QString& text);

    void cboSize_Click();
    void cmdSave_Click();

    // The point size of each choice of cboSize, in the list's order (Small, Medium, Large).
    static constexpr int FontSizes[] = {8, 12, 18};

private:
    Services& m_services;
    QPlainTextEdit* m_txtCRGInfo;
    QComboBox* m_cboSize;
    QPushButton* m_cmdSave;
};
