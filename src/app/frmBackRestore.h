#pragma once

#include <QDialog>
#include <functional>

struct Session;

// "Backup/Restore Utility".
class frmBackRestore : public QDialog {
    Q_OBJECT
public:
    explicit frmBackRestore(Session& s, QWidget* parent = nullptr);

    void cmdBackup_Click();
    void cmdRestore_Click();

    // What a restore runs before the file is put in place; the program's shutdown by default.
    std::function<void()> shutDown;

private:
    Session& m_session;
};
