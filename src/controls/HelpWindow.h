#pragma once

#include <QDialog>

class QTextBrowser;

// The help pages in a window of the program, for a desktop with no web browser to show them.
// One window at a time: asked again, it comes to the front on the page asked for.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    // Shows page (a local HTML file) in the open help window, or in a new one over owner.
    static HelpWindow* open(const QString& page, QWidget* owner);

    QTextBrowser* browser() const { return m_browser; }

private:
    explicit HelpWindow(QWidget* owner);

    QTextBrowser* m_browser;
    QString m_home;
};
