/*
 * Builds a group box with one check box per safety class, laid out two per row, a heading before
 * each run of medicines and conditions, a free-text line and an as-of label. setProfile fills the
 * widgets from a stored profile and remembers it. profile reads the widgets back into a new
 * profile carrying the loaded date, and changed compares the two item lists. setFemale shows or
 * hides the pregnancy and breastfeeding boxes, and profile leaves them out while they are
 * disabled.
 */
#include "patients/SafetyPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QLabel* heading(const QString& text) {
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

SafetyPanel::SafetyPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("Safety"), parent), m_txtOther(new QLineEdit), m_lblAsOf(new QLabel) {
    setObjectName(QStringLiteral("fraSafety"));
    m_txtOther->setObjectName(QStringLiteral("txtSafetyOther"));
    m_txtOther->setMaxLength(255);
    m_txtOther->setPlaceholderText(QStringLiteral("Other medicines and conditions"));
    m_lblAsOf->setObjectName(QStringLiteral("lblSafetyAsOf"));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    // One grid, so the medicines and the conditions line up in the same two columns.
    auto* grid = new QGridLayout;
    // kind starts at Status, so the leading status classes get no heading. Each change of kind
    // closes a half-filled row and adds a heading across both columns. For example, the two status
    // boxes fill row 0; at the first medicine the column is 0, so the heading goes on row 1 and
    // that medicine on row 2.
    int row = 0;
    int column = 0;
    SafetyKind kind = SafetyKind::Status;
    for (const SafetyClass& c : SafetyProfiles::classes()) {
        if (c.kind != kind) {
            kind = c.kind;
            row += column > 0 ? 1 : 0;
            column = 0;
            grid->addWidget(heading(kind == SafetyKind::Medicine ? QStringLiteral("Current medicines")
                                                                 : QStringLiteral("Conditions")),
                            row++, 0, 1, 2);
        }
        auto* box = new QCheckBox(c.caption);
        box->setObjectName(QStringLiteral("chkSafety_") + c.code);
        m_boxes.insert(c.code, box);
        grid->addWidget(box, row, column);
        if (++column == 2) {
            column = 0;
            ++row;
        }
    }
    layout->addLayout(grid);
    layout->addWidget(m_txtOther);
    layout->addWidget(m_lblAsOf);
    // Starts from a default profile, so the boxes, text and label are set before any patient is
    // loaded.
    setProfile({});
}

void SafetyPanel::setProfile(const SafetyProfile& profile) {
    m_loaded = profile;
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it)
        it.value()->setChecked(profile.has(it.key()));
    // Free-text items, including codes this version does not know, are joined with "; " into one
    // line, and read back they become a single Other item.
    m_txtOther->setText(profile.freeText().join(QStringLiteral("; ")));
    // What was loaded compares equal to what the boxes give back untouched.
    m_loaded.items = this->profile().items;
    m_lblAsOf->setText(profile.recorded()
                           ? QStringLiteral("As of ") + QLocale().toString(profile.asOf, QLocale::ShortFormat)
                           : QStringLiteral("Not recorded yet"));
}

SafetyProfile SafetyPanel::profile() const {
    SafetyProfile p;
    p.asOf = m_loaded.asOf;
    for (const SafetyClass& c : SafetyProfiles::classes()) {
        const QCheckBox* box = m_boxes.value(c.code);
        // A checked box that is disabled, such as pregnancy for a patient who is not female, is
        // left out.
        if (box->isChecked() && box->isEnabled())
            p.items << SafetyItem{c.code, {}};
    }
    const QString other = m_txtOther->text().trimmed();
    if (!other.isEmpty())
        p.items << SafetyItem{SafetyProfiles::OtherCode, other};
    return p;
}

void SafetyPanel::setFemale(bool female) {
    // Hiding does not uncheck: a box keeps its check and counts again once setFemale(true) enables
    // it.
    for (const char* code : {"pregnant", "breastfeeding"}) {
        QCheckBox* box = m_boxes.value(QLatin1String(code));
        box->setEnabled(female);
        box->setVisible(female);
    }
}
