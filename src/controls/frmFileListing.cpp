/*
 * A modal picker of one file matching a pattern, optionally in a folder the user can move through.
 * setFolder fills both lists from one folder; activating a folder entry moves into it, and
 * activating a file or clicking OK goes through cmdSave_Click, which stores the file's full path
 * and accepts. Cancel or Escape rejects and leaves chosenPath() empty.
 */
#include "controls/frmFileListing.h"

#include "controls/ScreenKit.h"
#include "core/Messages.h"
#include "core/Services.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmFileListing::frmFileListing(Services& s, const QString& heading, const QString& pattern, const QString& startFolder,
                               bool folderFixed, QWidget* parent)
    : QDialog(parent), m_services(s), m_pattern(pattern), m_path(new QLabel), m_Dir1(new QListWidget),
      m_lstfilelisting(new QListWidget) {
    setObjectName(QStringLiteral("frmFileListing"));
    setWindowTitle(heading);
    setModal(true);
    m_path->setObjectName(QStringLiteral("lblFolder"));
    m_path->setWordWrap(true);
    m_Dir1->setObjectName(QStringLiteral("Dir1"));
    m_lstfilelisting->setObjectName(QStringLiteral("lstfilelisting"));
    m_Dir1->setAccessibleName(QStringLiteral("Folders"));
    m_lstfilelisting->setAccessibleName(QStringLiteral("Files"));
    auto* ok = ScreenKit::button(QStringLiteral("cmdSave"), QStringLiteral("OK"));
    auto* cancel = ScreenKit::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    ok->setDefault(true);

    auto* lists = new QHBoxLayout;
    // With folderFixed the folder list is left out of the layout and hidden, though setFolder
    // still fills it.
    if (!folderFixed)
        lists->addWidget(m_Dir1, 1);
    m_Dir1->setVisible(!folderFixed);
    lists->addWidget(m_lstfilelisting, 1);
    auto* layout = ScreenKit::frame(this, ScreenKit::title(heading, QStringLiteral("lblHeading")));
    layout->addWidget(m_path);
    layout->addLayout(lists, 1);
    layout->addLayout(ScreenKit::buttonRow({ok, cancel}));
    // One list needs less width than two side by side.
    resize(folderFixed ? 420 : 640, 460);

    connect(m_Dir1, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setFolder(QDir(m_folder).absoluteFilePath(item->text())); });
    connect(m_lstfilelisting, &QListWidget::itemActivated, this, &frmFileListing::cmdSave_Click);
    connect(ok, &QPushButton::clicked, this, &frmFileListing::cmdSave_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFolder(startFolder);
    ScreenKit::keyboard(this, ok, cancel);
}

void frmFileListing::setFolder(const QString& folder) {
    const QDir dir(folder);
    // canonicalPath is empty for a folder that does not exist; the absolute path is shown then,
    // and both lists come up empty apart from "..".
    m_folder = dir.canonicalPath().isEmpty() ? dir.absolutePath() : dir.canonicalPath();
    m_path->setText(QDir::toNativeSeparators(m_folder));
    m_Dir1->clear();
    // Every folder but the root offers ".." to go up.
    if (!dir.isRoot())
        m_Dir1->addItem(QStringLiteral(".."));
    m_Dir1->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    m_lstfilelisting->clear();
    // Name filters ignore letter case: "*.PDF" lists "sheet.pdf".
    m_lstfilelisting->addItems(dir.entryList({m_pattern}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase));
}

void frmFileListing::cmdSave_Click() {
    const QListWidgetItem* item = m_lstfilelisting->currentItem();
    // A current item is not always selected, so selection is checked too; without it OK says so
    // and keeps the picker open.
    if (!item || !item->isSelected()) {
        m_services.messages.show(QStringLiteral("A file must be selected."), QStringLiteral("Pellora"),
                                 MsgIcon::Information);
        return;
    }
    m_chosen = QDir(m_folder).filePath(item->text());
    accept();
}
