/*
 * One help window at a time, held in a guarded pointer at file scope. open() builds it over owner
 * on the first call, taking the page asked for as its Contents page; every call then loads the
 * page and shows, raises and activates the window. Closing deletes the window, so the next open()
 * builds a fresh one with a new home page.
 */
#include "controls/HelpWindow.h"

#include "controls/ScreenKit.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// QPointer becomes null when the window is deleted on close, which is how open() knows to build
// another.
QPointer<HelpWindow> g_open;
} // namespace

HelpWindow::HelpWindow(QWidget* owner) : QDialog(owner), m_browser(new QTextBrowser) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Pellora Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setAccessibleName(QStringLiteral("Help page"));
    // Pages of the help folder open here; a web address goes to whatever the desktop has.
    m_browser->setOpenExternalLinks(true);

    auto* back = ScreenKit::button(QStringLiteral("cmdBack"), QStringLiteral("&Back"));
    auto* home = ScreenKit::button(QStringLiteral("cmdHome"), QStringLiteral("&Contents"));
    auto* close = ScreenKit::button(QStringLiteral("cmdClose"), QStringLiteral("Close"));
    // Disabled at first because the browser has no history yet; the backwardAvailable connection
    // keeps it in step from then on.
    back->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    // m_home is read at each click, so the home page that open() sets after construction is the
    // one Contents goes back to.
    connect(home, &QPushButton::clicked, this, [this] { m_browser->setSource(QUrl::fromLocalFile(m_home)); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(home);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addLayout(buttons);
    resize(720, 560);
}

HelpWindow* HelpWindow::open(const QString& page, QWidget* owner) {
    if (!g_open) {
        g_open = new HelpWindow(owner);
        // Only the call that creates the window sets the home page; later calls with other pages
        // leave Contents where it was.
        g_open->m_home = page;
    }
    g_open->m_browser->setSource(QUrl::fromLocalFile(page));
    g_open->show();
    g_open->raise();
    g_open->activateWindow();
    return g_open;
}
