#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class TxtPhone;
class Database;
struct Services;

// "Company Setup": the clinic's name, address, phone and fax and up to five practitioners,
// kept in the one CoData row that the reports print.
class frmCompany : public QDialog {
    Q_OBJECT
public:
    frmCompany(Services& s, Database& db, QWidget* parent = nullptr);

    // Shows the clinic window over owner, not modal; a clinic window already open is
    // brought to the front instead of opening a second one.
    static frmCompany* open(Services& s, Database& db, QWidget* owner);

    void cmdSave_Click();
    void cmdCancel_Click();
    // Leaving the state box: an abbreviation that is no state is refused and cleared.
    void txtClinicState_LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void refuse(const QString& text, QWidget* focus);

    Services& m_session;
    Database& m_db;
    QLabel* m_title;
    QLineEdit* m_txtClinicname;
    QLineEdit* m_txtClinicAddress;
    QLineEdit* m_txtClinicCity;
    QLineEdit* m_txtClinicState;
    QLineEdit* m_txtClinicZip;
    TxtPhone* m_txtPhone;
    TxtPhone* m_txtFax;
    std::array<QLineEdit*, 5> m_txtPrac;
    QPushButton* m_cmdSave;
    QPushButton* m_cmdCancel;
};
