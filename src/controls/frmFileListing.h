#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
struct Services;

// The small file picker: a heading, the folders to move through and the files of the current
// folder that match a pattern (letter case ignored). The caller decides what the chosen file
// means: a tab sheet keeps only its name, a picture or sound its whole path.
class frmFileListing : public QDialog {
    Q_OBJECT
public:
    // With folderFixed the picker stays in startFolder (its folder list is not shown).
    frmFileListing(Services& s, const QString& heading, const QString& pattern, const QString& startFolder,
                   bool folderFixed, QWidget* parent = nullptr);

    QString folder() const { return m_folder; }
    // The full path of the chosen file; empty until OK with a file chosen.
    QString chosenPath() const { return m_chosen; }
    QListWidget* fileList() const { return m_lstfilelisting; }
    QListWidget* folderList() const { return m_Dir1; }

    void setFolder(const QString& folder);
    void cmdSave_Click();

private:
    Services& m_services;
    QString m_pattern;
    QString m_folder;
    QString m_chosen;
    QLabel* m_path;
    QListWidget* m_Dir1;
    QListWidget* m_lstfilelisting;
};
