#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct Services;

// "Tablet Page": where this workstation serves the survey page for tablets. Off while the
// address is empty; the page listens on the chosen address of this workstation only.
class frmTabletPrefs : public QDialog {
    Q_OBJECT
public:
    explicit frmTabletPrefs(Services& s, QWidget* parent = nullptr);

    QComboBox* addressBox() const { return m_cboAddress; }
    QSpinBox* portBox() const { return m_txtPort; }
    QSpinBox* idleBox() const { return m_txtIdle; }
    QCheckBox* httpsBox() const { return m_chkHttps; }
    // "Save": stays open when the address is not one of this workstation's.
    void cmdOK_Click();

private:
    Services& m_s;
    QComboBox* m_cboAddress;
    QSpinBox* m_txtPort;
    QSpinBox* m_txtIdle;
    QCheckBox* m_chkHttps;
    QLineEdit* m_txtCertificate;
    QLineEdit* m_txtKey;
};
