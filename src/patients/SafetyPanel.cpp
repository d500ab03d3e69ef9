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
    QGridLayout* grids[3] = {new QGridLayout, new QGridLayout, new QGridLayout};
    int counts[3] = {0, 0, 0};
    for (const SafetyClass& c : SafetyProfiles::classes()) {
        auto* box = new QCheckBox(c.caption);
        box->setObjectName(QStringLiteral("chkSafety_") + c.code);
        m_boxes.insert(c.code, box);
        const int k = c.kind == SafetyKind::Status ? 0 : c.kind == SafetyKind::Medicine ? 1 : 2;
        grids[k]->addWidget(box, counts[k] / 2, counts[k] % 2);
        ++counts[k];
    }
    layout->addLayout(grids[0]);
    layout->addWidget(heading(QStringLiteral("Current medicines")));
    layout->addLayout(grids[1]);
    layout->addWidget(heading(QStringLiteral("Conditions")));
    layout->addLayout(grids[2]);
    layout->addWidget(m_txtOther);
    layout->addWidget(m_lblAsOf);
    setProfile({});
}

void SafetyPanel::setProfile(const SafetyProfile& profile) {
    m_loaded = profile;
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it)
        it.value()->setChecked(profile.has(it.key()));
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
        if (box->isChecked() && box->isEnabled())
            p.items << SafetyItem{c.code, {}};
    }
    const QString other = m_txtOther->text().trimmed();
    if (!other.isEmpty())
        p.items << SafetyItem{SafetyProfiles::OtherCode, other};
    return p;
}

void SafetyPanel::setFemale(bool female) {
    for (const char* code : {"pregnant", "breastfeeding"}) {
        QCheckBox* box = m_boxes.value(QLatin1String(code));
        box->setEnabled(female);
        box->setVisible(female);
    }
}
