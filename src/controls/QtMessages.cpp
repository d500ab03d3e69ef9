#include "controls/QtMessages.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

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

} // namespace

void QtMessages::show(const QString& text, const QString& title, MsgIcon icon) {
    run(m_parent, text, title, icon, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessages::askYesNo(const QString& text, const QString& title, MsgIcon icon) {
    return run(m_parent, text, title, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

Messages::Answer QtMessages::askYesNoCancel(const QString& text, const QString& title, MsgIcon icon) {
    switch (
        run(m_parent, text, title, icon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

QString QtMessages::pickFolder(const QString& caption, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(m_parent, caption, startFolder);
}

QString QtMessages::openFileName(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(m_parent, caption, folder, filter);
}

QString QtMessages::saveFileName(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getSaveFileName(m_parent, caption, folder, filter);
}

QString QtMessages::inputText(const QString& title, const QString& prompt, const QString& defaultText, bool* ok) {
    return QInputDialog::getText(m_parent, title, displayText(prompt), QLineEdit::Normal, defaultText, ok);
}

void QtMessages::beep() {
    QApplication::beep();
}
