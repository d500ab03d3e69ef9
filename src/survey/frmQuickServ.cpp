/*
 * Collects an ordered list of question numbers in a grid of sixty boxes of up to three digits.
 * Only one box is open at a time. The event filter turns Return, or a focus loss the user caused,
 * into leaveBox. leaveBox runs checkBox and, when the number stands, opens and focuses the next
 * box before locking this one. m_busy marks the stretches where the dialog moves the focus itself,
 * so those moves never count as leaving a box. OK checks the open box once more and copies every
 * box's text into the list the caller reads after exec.
 */
#include "survey/frmQuickServ.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "survey/DialogLook.h"
#include "survey/SurveyAnswers.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmQuickServ");
// Twelve boxes per row, so the sixty boxes fill five rows.
constexpr int kColumns = 12;

// The questions only one sex is asked.
constexpr int kFemaleFirst = 200;
constexpr int kFemaleLast = 212;
constexpr int kMaleFirst = 213;
constexpr int kMaleLast = SurveyAnswers::QuestionCount;

bool inRange(int n, int first, int last) {
    return n >= first && n <= last;
}

} // namespace

// m_quickList starts as sixty empty strings, so quickList has its full length even after Cancel.
frmQuickServ::frmQuickServ(Services& services, int patientSex, QWidget* parent)
    : QDialog(parent), m_services(services), m_patientSex(patientSex), m_quickList(BoxCount, QString()),
      m_cmdReset(ScreenKit::button(QStringLiteral("cmdReset"), QStringLiteral("Reset Form"))),
      m_cmdSave(ScreenKit::button(QStringLiteral("cmdSave"), QStringLiteral("OK"))),
      m_cmdCancel(ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))) {
    setObjectName(kModule);
    setWindowTitle(QStringLiteral("Quick Survey Entry"));
    DialogLook::noCloseBox(this);

    auto* instructions =
        new QLabel(QStringLiteral("Please enter up to 60 questions in the boxes below.  Upon selecting \"OK\" you will "
                                  "be able to move from one question to the next on the symptom survey form."));
    instructions->setObjectName(QStringLiteral("lblInstructions"));
    instructions->setWordWrap(true);

    auto* boxes = new QGridLayout;
    boxes->setHorizontalSpacing(6);
    boxes->setVerticalSpacing(8);
    // One validator serves every box. It allows up to three digits, and an empty box passes too.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < BoxCount; ++i) {
        auto* box = new QLineEdit;
        box->setObjectName(QStringLiteral("txtq%1").arg(i));
        box->setAccessibleName(QStringLiteral("Question number, entry %1").arg(i + 1));
        box->setMaxLength(3);
        box->setValidator(digits);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedWidth(48);
        // Only the first box is open at the start; each later one opens when the box before it is
        // accepted.
        box->setEnabled(i == 0);
        DialogLook::greyWhenDisabled(box);
        // Sends each box's key and focus events through eventFilter, which finds the box's
        // position by looking it up in m_txtq.
        box->installEventFilter(this);
        boxes->addWidget(box, i / kColumns, i % kColumns);
        m_txtq << box;
    }

    QVBoxLayout* body = ScreenKit::frame(this, ScreenKit::title(windowTitle()));
    body->addWidget(instructions);
    body->addLayout(boxes);
    body->addLayout(ScreenKit::buttonRow({m_cmdReset, m_cmdSave, m_cmdCancel}));
    // At least 700 pixels wide, and fixed, so the grid never reflows.
    setFixedSize(sizeHint().expandedTo(QSize(700, 0)));

    connect(m_cmdReset, &QPushButton::clicked, this, &frmQuickServ::cmdReset_Click);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmQuickServ::cmdSave_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmQuickServ::cmdCancel_Click);
    ScreenKit::keyboard(this, m_cmdSave, m_cmdCancel);
    m_txtq[0]->setFocus();
}

bool frmQuickServ::eventFilter(QObject* watched, QEvent* event) {
    // An event for anything other than a box goes straight on to QDialog.
    const int i = m_txtq.indexOf(qobject_cast<QLineEdit*>(watched));
    if (i < 0)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            leaveBox(i);
            // Return and Enter are consumed, so the key goes no further than leaving the box.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && !m_busy && isVisible()) {
        // Another window coming up (a message, another program) is not the user leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            leaveBox(i);
    }
    return QDialog::eventFilter(watched, event);
}

void frmQuickServ::leaveBox(int i) {
    if (m_busy || i < 0 || i >= BoxCount)
        return;
    // The rollback restores m_busy on every exit, including the early returns.
    QScopedValueRollback busy(m_busy, true);
    ErrorTrap::guard(m_services, kModule, QStringLiteral("txtq_LostFocus"), [&] {
        QLineEdit* box = m_txtq[i];
        // An empty, refused or last box stays open. The last box is checked but never locked.
        if (box->text().isEmpty() || !checkBox(i) || i == BoxCount - 1)
            return;
        // The next box takes the focus before this one is locked, so locking moves it nowhere else.
        m_txtq[i + 1]->setEnabled(true);
        m_txtq[i + 1]->setFocus(Qt::OtherFocusReason);
        box->setEnabled(false);
    });
}

bool frmQuickServ::checkBox(int i) {
    const QString b = m_txtq[i]->text();
    if (b.isEmpty())
        return true;
    // The validator lets only digits through, so toInt reads "007" as question 7.
    const int n = b.toInt();
    if (m_patientSex == 1 && inRange(n, kFemaleFirst, kFemaleLast))
        return refuse(i, QStringLiteral("The question number is for the Female group and this patient is Male.  "
                                        "Please enter another number."));
    if (m_patientSex == 2 && inRange(n, kMaleFirst, kMaleLast))
        return refuse(i, QStringLiteral("The question number is for the Male group and this patient is Female.  "
                                        "Please enter another number."));
    // Every other filled box is compared, locked ones included, so no question number appears
    // twice.
    for (int j = 0; j < BoxCount; ++j) {
        // Compared as numbers, so "015" is question 15 again.
        if (j != i && !m_txtq[j]->text().isEmpty() && m_txtq[j]->text().toInt() == n)
            return refuse(i, QStringLiteral("Question number ") + b +
                                 QStringLiteral(" has already been entered, please enter another number."));
    }
    // The range check comes last, so 0 (or "000") and numbers past the last question are refused
    // here.
    if (!inRange(n, 1, SurveyAnswers::QuestionCount))
        return refuse(i, QStringLiteral("Please Enter a Number Between 1 and 224."));
    return true;
}

bool frmQuickServ::refuse(int i, const QString& text) {
    // The message window takes the focus with ActiveWindowFocusReason, which eventFilter ignores.
    // The box is then emptied and focused again for another number.
    m_services.messages.show(text, ErrorTrap::ProductTitle, MsgIcon::None);
    m_txtq[i]->clear();
    m_txtq[i]->setFocus(Qt::OtherFocusReason);
    return false;
}

// m_busy keeps the focus moves of clearing and disabling boxes from being checked as boxes the
// user left.
void frmQuickServ::cmdReset_Click() {
    QScopedValueRollback busy(m_busy, true);
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdReset_Click"), [&] {
        // Box 0 is opened and focused before the others are disabled, so disabling the box that
        // held the focus pushes it nowhere else.
        m_txtq[0]->setEnabled(true);
        m_txtq[0]->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < BoxCount; ++i) {
            m_txtq[i]->clear();
            m_txtq[i]->setEnabled(i == 0);
        }
        m_quickList = QStringList(BoxCount, QString());
        m_accepted = false;
    });
}

void frmQuickServ::cmdSave_Click() {
    QScopedValueRollback busy(m_busy, true);
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSave_Click"), [&] {
        // OK by its key leaves no box, so the open box has not been checked yet; a refused
        // number keeps the window open, the box emptied for another.
        for (int i = 0; i < BoxCount; ++i) {
            if (m_txtq[i]->isEnabled() && !checkBox(i))
                return;
        }
        // Every box's text, empty ones included, in box order. The survey screen steps through
        // them until it meets an empty entry.
        for (int i = 0; i < BoxCount; ++i)
            m_quickList[i] = m_txtq[i]->text();
        m_accepted = true;
        accept();
    });
}

// Cancel leaves m_quickList as it stood, and quickListAccepted reports false.
void frmQuickServ::cmdCancel_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdCancel_Click"), [&] {
        m_accepted = false;
        reject();
    });
}
