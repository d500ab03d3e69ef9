/*
 * Builds and shows the read-only "Supplement Reference Guide" for one ReferenceGuideData.
 * ShowReferenceGuide creates the dialog on the stack and runs it modally, so the dialog is gone
 * once the user closes it. The constructor creates every box from the data in its initializer
 * list. Then, inside an ErrorTrap guard, it sizes the boxes and stacks four layouts in a scrolling
 * frame above an OK row. The "?" button hands the reference box's current text to a frmtxtExpand
 * dialog, and OK only accepts.
 */
#include "survey/frmWhatAmI.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/TextRules.h"
#include "survey/DialogLook.h"
#include "survey/frmtxtExpand.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Module name passed to ErrorTrap::guard by every handler here; it is also the dialog's object
// name.
const QString kModule = QStringLiteral("frmWhatAmI");

// Single-line, read-only box that stays grey. The cursor is set to 0 so that text longer than the
// box shows its start, not its end.
QLineEdit* lineBox(const char* name, const QString& text) {
    auto* box = new QLineEdit(text);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setCursorPosition(0);
    DialogLook::greyAlways(box);
    return box;
}

// Multi-line, read-only box in which Tab moves focus instead of being typed. A positive lines
// value fixes the height at that many lines plus a 12-pixel margin: with a line spacing of 16,
// three lines give 60 pixels.
QPlainTextEdit* textBox(const char* name, const QString& text, int lines) {
    auto* box = new QPlainTextEdit(text);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setTabChangesFocus(true);
    // lines 0: as tall as the window allows.
    if (lines > 0)
        box->setFixedHeight(box->fontMetrics().lineSpacing() * lines + 12);
    DialogLook::greyAlways(box);
    return box;
}

// The label is tied to its box with setBuddy, so a mnemonic added to the text would move focus to
// that box.
QLabel* caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The dialog exists only for the duration of exec; nothing is read back and nothing is returned.
void ShowReferenceGuide(Services& services, QWidget* owner, const ReferenceGuideData& data) {
    frmWhatAmI guide(services, data, owner);
    guide.exec();
}

// Vegetarian shows "Yes" only for exactly 1, and any other number shows "No". An empty clinical
// note is replaced by a fixed sentence. The eight time boxes follow the order of timesOfDay, which
// the slot captions below must match.
frmWhatAmI::frmWhatAmI(Services& services, const ReferenceGuideData& guide, QWidget* parent)
    : QDialog(parent), m_services(services), m_txtName(lineBox("txtName", guide.name)),
      m_txtDesc(textBox("txtDesc", guide.description, 3)),
      m_txttpd(lineBox("txttpd", QString::number(guide.pillsPerDose))),
      m_txtnpd(lineBox("txtnpd", QString::number(guide.dosesPerDay))),
      m_txtInst(textBox("txtInst", guide.instructions, 3)), m_lstBotCount(new QListWidget),
      m_txtCRGInfo(textBox("txtCRGInfo", guide.referenceText, 0)),
      m_cmdExpand(ScreenKit::button(QStringLiteral("cmdExpand"), QStringLiteral("?"),
                                    QStringLiteral("Click for Expanded View"))),
      m_txtVeg(lineBox("txtVeg", guide.vegetarian == 1 ? QStringLiteral("Yes") : QStringLiteral("No"))),
      m_txtCN(textBox(
          "txtCN",
          guide.clinicalNote.isEmpty() ? QStringLiteral("No Clinical Note for this Product") : guide.clinicalNote, 3)),
      m_times{lineBox("txtUA", guide.timesOfDay[0]),   lineBox("txtBreakfast", guide.timesOfDay[1]),
              lineBox("txt10am", guide.timesOfDay[2]), lineBox("txtlunch", guide.timesOfDay[3]),
              lineBox("txt3pm", guide.timesOfDay[4]),  lineBox("txtSupper", guide.timesOfDay[5]),
              lineBox("txt7pm", guide.timesOfDay[6]),  lineBox("txtBS", guide.timesOfDay[7])},
      m_cmdSave(ScreenKit::button(QStringLiteral("cmdSave"), QStringLiteral("OK"))) {
    setObjectName(kModule);
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Form_Load"), [&] {
        setWindowTitle(QStringLiteral("Supplement Reference Guide"));
        DialogLook::noCloseBox(this);

        m_lstBotCount->setObjectName(QStringLiteral("lstBotCount"));
        m_lstBotCount->setAccessibleName(QStringLiteral("Quantity Availible"));
        // The list's entries come from PipeListItems applied to the pipe-list string bottleSizes.
        m_lstBotCount->addItems(PipeListItems(guide.bottleSizes));
        m_lstBotCount->setFixedWidth(150);
        DialogLook::greyAlways(m_lstBotCount);
        m_cmdExpand->setMinimumWidth(0);
        m_cmdExpand->setFixedWidth(32);
        m_txttpd->setFixedWidth(60);
        m_txtnpd->setFixedWidth(60);
        m_txtVeg->setFixedWidth(150);

        auto* top = new QGridLayout;
        top->setHorizontalSpacing(10);
        top->addWidget(caption(QStringLiteral("Supplment Name"), m_txtName), 0, 0);
        top->addWidget(m_txtName, 0, 1);
        top->addWidget(caption(QStringLiteral("Supplement Description"), m_txtDesc), 1, 0, Qt::AlignTop);
        top->addWidget(m_txtDesc, 1, 1);
        auto* doses = new QHBoxLayout;
        doses->addWidget(m_txttpd);
        doses->addSpacing(24);
        doses->addWidget(caption(QStringLiteral("Number of times per day"), m_txtnpd));
        doses->addWidget(m_txtnpd);
        doses->addStretch();
        top->addWidget(caption(QStringLiteral("Select number of supplements to take per day:"), m_txttpd), 2, 0);
        top->addLayout(doses, 2, 1);
        top->addWidget(caption(QStringLiteral("Supplement Instructions:"), m_txtInst), 3, 0, Qt::AlignTop);
        top->addWidget(m_txtInst, 3, 1);
        // Only the box column stretches, so the captions keep their width when the window widens.
        top->setColumnStretch(1, 1);

        auto* crgCaption = new QHBoxLayout;
        crgCaption->addWidget(caption(QStringLiteral("CRG Information:"), m_txtCRGInfo));
        crgCaption->addStretch();
        crgCaption->addWidget(m_cmdExpand);
        auto* middle = new QGridLayout;
        middle->setHorizontalSpacing(16);
        middle->setVerticalSpacing(4);
        middle->addWidget(caption(QStringLiteral("Quantity Availible:"), m_lstBotCount), 0, 0);
        middle->addLayout(crgCaption, 0, 1);
        middle->addWidget(m_lstBotCount, 1, 0);
        middle->addWidget(caption(QStringLiteral("Vegetarian Product"), m_txtVeg), 2, 0);
        middle->addWidget(m_txtVeg, 3, 0);
        // The reference box spans rows 1 to 3 of column 1, next to the list, the vegetarian
        // caption and its box. Row 1 stretches, so the list and the reference box take any extra
        // height.
        middle->addWidget(m_txtCRGInfo, 1, 1, 3, 1);
        middle->setRowStretch(1, 1);
        middle->setColumnStretch(1, 1);

        auto* note = new QVBoxLayout;
        note->setSpacing(4);
        note->addWidget(caption(QStringLiteral("Clinical Note"), m_txtCN));
        note->addWidget(m_txtCN);

        // Captions in the same order as m_times and timesOfDay. The loop indexes both by i, so
        // both must keep eight entries in step.
        const char* const slotNames[] = {"Upon Arising", "Breakfast", "10 A.M.", "Lunch",
                                         "3 P.M.",       "Supper",    "7 P.M.",  "Before Sleep"};
        auto* times = new QGridLayout;
        times->setVerticalSpacing(2);
        for (int i = 0; i < int(m_times.size()); ++i) {
            auto* label = caption(QLatin1String(slotNames[i]), m_times[i]);
            label->setAlignment(Qt::AlignCenter);
            m_times[i]->setAlignment(Qt::AlignCenter);
            times->addWidget(label, 0, i);
            times->addWidget(m_times[i], 1, i);
        }

        // Only the middle block gets stretch 1, so it alone grows with the window and the other
        // blocks keep their natural height.
        QVBoxLayout* body = ScreenKit::scrollingFrame(this, ScreenKit::title(windowTitle()));
        body->addLayout(top);
        body->addLayout(middle, 1);
        body->addLayout(note);
        body->addLayout(times);
        body->addLayout(ScreenKit::buttonRow({m_cmdSave}));
        resize(820, 660);
        m_cmdSave->setFocus();

        // The handlers are connected inside the guard, after the layout exists.
        connect(m_cmdExpand, &QPushButton::clicked, this, &frmWhatAmI::cmdExpand_Click);
        connect(m_cmdSave, &QPushButton::clicked, this, &frmWhatAmI::cmdSave_Click);
        ScreenKit::keyboard(this, m_cmdSave, nullptr);
    });
}

// Opens the reference text in a larger modal window parented to this one. The text is taken from
// the box at the time of the click.
void frmWhatAmI::cmdExpand_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdExpand_Click"), [&] {
        frmtxtExpand expanded(m_services, this);
        expanded.setReferenceText(m_txtCRGInfo->toPlainText());
        expanded.exec();
    });
}

// OK only accepts; the dialog edits no data, so nothing is written back.
void frmWhatAmI::cmdSave_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSave_Click"), [&] { accept(); });
}
