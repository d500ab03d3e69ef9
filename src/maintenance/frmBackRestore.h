#pragma once

#include <QDialog>
#include <functional>

struct Services;

// "Backup/Restore Utility".
class frmBackRestore : public QDialog {
    Q_OBJECT
public:
    // shutDown: what a restore runs before the file is put in place (the program's shutdown).
    frmBackRestore(Services& s, std::function<void()> shutDown, QWidget* parent = nullptr);

    void cmdBackup_Click();
    void cmdRestore_Click();

private:
    Services& m_session;
    std::function<void()> m_shutDown;
};
