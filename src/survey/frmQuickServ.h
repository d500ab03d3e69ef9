#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

struct Services;
class QLineEdit;
class QPushButton;

// "Quick Survey Entry": the user types the numbers of up to sixty questions, one box after
// another, so that the survey screen can step through just those questions. Each box is
// checked as it is left and then locked, and the next box opens.
class frmQuickServ : public QDialog {
    Q_OBJECT
public:
    static constexpr int BoxCount = 60;

    // patientSex: 1 male, 2 female; questions of the other sex's group are refused.
    frmQuickServ(Services& services, int patientSex, QWidget* parent = nullptr);

    // The sixty box texts in order, "" for an empty box, as they stood when OK was chosen.
    QStringList quickList() const { return m_quickList; }
    // True only when the window was left with OK.
    bool quickListAccepted() const { return m_accepted; }

    // Checks box i as the user leaves it (focus moves away, or Return): a refused number is
    // emptied and the box keeps the focus; an accepted one locks the box and opens the next.
    void leaveBox(int i);
    void cmdReset_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The other-sex, duplicate and range checks of box i; false, with the message shown and
    // the box emptied and focused, when its number is refused.
    bool checkBox(int i);
    bool refuse(int i, const QString& text);

    Services& m_services;
    int m_patientSex;
    QStringList m_quickList;
    bool m_accepted = false;
    // Set while a box is checked or the form is reset: the focus moves they make are not
    // the user leaving a box.
    bool m_busy = false;

    QList<QLineEdit*> m_txtq;
    QPushButton* m_cmdReset;
    QPushButton* m_cmdSave;
    QPushButton* m_cmdCancel;
};
