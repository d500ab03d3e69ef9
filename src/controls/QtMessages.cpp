#include "controls/QtMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

QMessageBox::Icon toQt(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The system's texts separate lines with a carriage return; Qt wants a line feed.
QString displayText(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

int run(QWidget* parent, const QString& text, const QString& title, MsgIcon icon, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) {
    QMessageBox box(toQt(icon), title, displayText(text), buttons, parent);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

// A start folder that does not exist would be taken apart by the file dialog into a folder
// and a file name, and that name would stand in the name box; the nearest folder that
// exists is used instead.
QString existingFolder(const QString& folder) {
    if (folder.isEmpty())
        return QDir::homePath();
    QFileInfo info(folder);
    while (!info.isDir()) {
        const QString up = info.absolutePath();
        if (up == info.absoluteFilePath())
            return QDir::homePath();
        info = QFileInfo(up);
    }
    return info.absoluteFilePath();
}

} // namespace

QWidget* QtMessages::owner() const {
    // Parented to the main window, a message over a screen would hand the activation back
    // to the main window when it closes, and the focus put back into the screen's box
    // would be lost.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return m_parent;
}

void QtMessages::show(const QString& text, const QString& title, MsgIcon icon) {
    run(owner(), text, title, icon, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessages::showWithDontShowAgain(const QString& text, const QString& title, MsgIcon icon) {
    QMessageBox box(toQt(icon), title, displayText(text), QMessageBox::Ok, owner());
    auto* dontShow = new QCheckBox(QStringLiteral("Don't show again"));
    box.setCheckBox(dontShow);
    box.exec();
    return dontShow->isChecked();
}

bool QtMessages::askYesNo(const QString& text, const QString& title, MsgIcon icon) {
    return run(owner(), text, title, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtMessages::askYesNoDefaultNo(const QString& text, const QString& title, MsgIcon icon) {
    return run(owner(), text, title, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

Messages::Answer QtMessages::askYesNoCancel(const QString& text, const QString& title, MsgIcon icon) {
    switch (
        run(owner(), text, title, icon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

QString QtMessages::pickFolder(const QString& caption, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(owner(), caption, existingFolder(startFolder));
}

QString QtMessages::openFileName(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(owner(), caption, existingFolder(folder), filter);
}

QString QtMessages::saveFileName(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getSaveFileName(owner(), caption, folder, filter);
}

QString QtMessages::inputText(const QString& title, const QString& prompt, const QString& defaultText, bool* ok) {
    return QInputDialog::getText(owner(), title, displayText(prompt), QLineEdit::Normal, defaultText, ok);
}

void QtMessages::beep() {
    QApplication::beep();
}

bool QtMessages::waitFor(const QString& text, const QString& title, const std::function<bool()>& attempt) {
    if (attempt())
        return true;
    QMessageBox box(QMessageBox::Warning, title, displayText(text), QMessageBox::Cancel, owner());
    bool succeeded = false;
    QTimer retry;
    retry.setInterval(2000);
    QObject::connect(&retry, &QTimer::timeout, &box, [&] {
        retry.stop(); // an attempt may take the connection's own time-out
        if (attempt()) {
            succeeded = true;
            box.done(QMessageBox::Ok);
            return;
        }
        retry.start();
    });
    retry.start();
    box.exec();
    return succeeded;
}
