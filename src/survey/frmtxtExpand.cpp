/*
 * Shows a block of reference text in a large read-only box, with a Small/Medium/Large font choice
 * and an OK button. The constructor fills the box with "No Data found" until setReferenceText
 * replaces it, and applies the Small size straight away. Each change of the combo box calls
 * cboSize_Click, which maps the index through FontSizes to a point size.
 */
#include "survey/frmtxtExpand.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "survey/DialogLook.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

namespace {
const QString kModule = QStringLiteral("frmtxtExpand");
}

frmtxtExpand::frmtxtExpand(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services), m_txtCRGInfo(new QPlainTextEdit), m_cboSize(new QComboBox),
      m_cmdSave(ScreenKit::button(QStringLiteral("cmdSave"), QStringLiteral("OK"))) {
    setObjectName(kModule);
    ErrorTrap::guard(m_services, kModule, QStringLiteral("Form_Load"), [&] {
        setWindowTitle(QStringLiteral("Clinical Reference Guide Information"));
        DialogLook::noCloseBox(this);

        m_txtCRGInfo->setObjectName(QStringLiteral("txtCRGInfo"));
        m_txtCRGInfo->setAccessibleName(QStringLiteral("CRG Information"));
        m_txtCRGInfo->setReadOnly(true);
        m_txtCRGInfo->setPlainText(QStringLiteral("No Data found\n"));
        DialogLook::greyAlways(m_txtCRGInfo);

        m_cboSize->setObjectName(QStringLiteral("cboSize"));
        m_cboSize->addItems({QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")});
        auto* sizeLabel = new QLabel(QStringLiteral("Font Size"));
        sizeLabel->setBuddy(m_cboSize);

        auto* bottom = ScreenKit::buttonRow({m_cmdSave});
        // Inserted at positions 0 and 1 so that the caption and the combo box sit before OK in the
        // button row.
        bottom->insertWidget(0, sizeLabel);
        bottom->insertWidget(1, m_cboSize);

        QVBoxLayout* body = ScreenKit::frame(this, ScreenKit::title(windowTitle()));
        body->addWidget(m_txtCRGInfo, 1);
        body->addLayout(bottom);
        resize(760, 560);

        connect(m_cboSize, &QComboBox::currentIndexChanged, this, &frmtxtExpand::cboSize_Click);
        connect(m_cmdSave, &QPushButton::clicked, this, &frmtxtExpand::cmdSave_Click);
        ScreenKit::keyboard(this, m_cmdSave, nullptr);
        // Adding the items already made index 0 current before the connect, so setting 0 again
        // emits no change. The direct call is what applies 8 points at start.
        m_cboSize->setCurrentIndex(0);
        cboSize_Click();
    });
}

void frmtxtExpand::setReferenceText(const QString& text) {
    m_txtCRGInfo->setPlainText(text);
}

// An index outside FontSizes, such as -1 for an empty combo box, changes nothing. The box's own
// font is copied and only its point size is changed, so the family is kept; index 2 gives 18
// points.
void frmtxtExpand::cboSize_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cboSize_Click"), [&] {
        const int choice = m_cboSize->currentIndex();
        if (choice < 0 || choice >= int(std::size(FontSizes)))
            return;
        QFont font = m_txtCRGInfo->font();
        font.setPointSize(FontSizes[choice]);
        m_txtCRGInfo->setFont(font);
    });
}

void frmtxtExpand::cmdSave_Click() {
    ErrorTrap::guard(m_services, kModule, QStringLiteral("cmdSave_Click"), [&] { accept(); });
}
