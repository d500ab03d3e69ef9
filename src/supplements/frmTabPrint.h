#pragma once

#include <QDialog>

class QListWidget;
class TabSheetOutput;
struct Services;

// "TabSheet Viewer": the tab sheets of the program folder, to view or print.
class frmTabPrint : public QDialog {
    Q_OBJECT
public:
    frmTabPrint(Services& s, TabSheetOutput& out, QWidget* parent = nullptr);

    QListWidget* fileList() const { return m_lstfilelisting; }
    // Prints the chosen tab sheet, asking for the printer; the viewer stays open.
    void cmdOK_Click();
    void cmdView_Click();

private:
    bool requireSelection();

    Services& m_services;
    TabSheetOutput& m_out;
    QListWidget* m_lstfilelisting;
};
