#include "app/frmmain.h"

#include "app/ErrorTrap.h"
#include "app/Session.h"
#include "app/Startup.h"
#include "app/StartupWindows.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QTimer>

frmmain::frmmain(Session& s, QWidget* parent) : QMainWindow(parent), m_session(s), m_tmrStartup(new QTimer(this)) {
    setObjectName(QStringLiteral("frmmain"));
    setWindowTitle(QStringLiteral("Pellora"));
    setStyleSheet(QStringLiteral("QMainWindow { background: white; }"));
    auto* banner = new QLabel;
    const QPixmap picture = mediaPicture(s.MediaFolder, QStringLiteral("Banner"));
    if (!picture.isNull())
        banner->setPixmap(picture);
    else
        banner->setText(QStringLiteral("Pellora"));
    banner->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    setCentralWidget(banner);
    random = [] { return QRandomGenerator::global()->generateDouble(); };
    m_tmrStartup->setObjectName(QStringLiteral("tmrStartup"));
    m_tmrStartup->setSingleShot(true);
    m_tmrStartup->setInterval(500);
    connect(m_tmrStartup, &QTimer::timeout, this, &frmmain::runStartupTimer);
    m_tmrStartup->start();
}

void frmmain::runStartupTimer() {
    ErrorTrap::guard(m_session, objectName(), QStringLiteral("tmrStartup_Timer"), [&] {
        if (Startup::classify(m_session.CommandLine) != Startup::Switch::Tour) {
            frmTip tip(m_session, random, this);
            if (tip.wantsToShow())
                tip.exec();
        }
    });
    emit startupTimerDone();
}
