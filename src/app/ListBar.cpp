#include "app/ListBar.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
}

ListBar::ListBar(QWidget* parent) : QToolBox(parent) {
    setObjectName(QStringLiteral("ISListBar"));
    setMinimumWidth(210);
    setMaximumWidth(240);
    setPictures({});
}

void ListBar::setPictures(const Pictures& pictures) {
    // Pictures are optional: without them the bar keeps a plain teal and white look.
    // The colours come from the style sheet; only the pictures are this bar's own.
    QString css;
    auto image = [](const QString& selector, const QString& file) {
        return file.isEmpty()
                   ? QString()
                   : QStringLiteral("%1 { border-image: url(\"%2\") 0 0 0 0 stretch stretch; }").arg(selector, file);
    };
    css += image(QStringLiteral("QListWidget"), pictures.background);
    // A header with the keyboard focus drops its picture for the style sheet's focus ring:
    // a picture would cover the ring.
    css += image(QStringLiteral("QToolBox::tab:!focus"), pictures.header);
    css += image(QStringLiteral("QToolBox::tab:hover:!focus"), pictures.headerHover);
    setStyleSheet(css);
}

int ListBar::addGroup(const QString& caption) {
    auto* list = new QListWidget;
    list->setObjectName(caption);
    list->setAccessibleName(caption);
    list->setFocusPolicy(Qt::StrongFocus);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
        const QPointer<QListWidget> alive(list);
        if (item->flags() & Qt::ItemIsEnabled)
            emit itemClicked(item->data(KeyRole).toString());
        // Once run, the item is no longer marked; the keyboard keeps its place.
        if (alive)
            alive->clearSelection();
    });
    // Return on the current item is handled in eventFilter, not through itemActivated: a
    // desktop that activates items on a single click would otherwise run the item twice.
    list->installEventFilter(this);
    const int index = QToolBox::addItem(list, caption);
    makeHeadersReachable();
    return index;
}

void ListBar::makeHeadersReachable() {
    // The toolbox makes its headers unreachable by the keyboard.
    for (QAbstractButton* header : findChildren<QAbstractButton*>(QStringLiteral("qt_toolbox_toolboxbutton"))) {
        header->setFocusPolicy(Qt::StrongFocus);
        header->installEventFilter(this);
    }
}

void ListBar::focusOpenGroup() {
    if (QListWidget* list = group(currentIndex()))
        list->setFocus(Qt::OtherFocusReason);
}

void ListBar::openGroup(int index) {
    setCurrentIndex(index);
    QListWidget* list = group(index);
    if (!list)
        return;
    if (!list->currentItem()) {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->flags() & Qt::ItemIsEnabled) {
                list->setCurrentRow(i);
                break;
            }
        }
    }
    list->setFocus(Qt::TabFocusReason);
}

bool ListBar::eventFilter(QObject* watched, QEvent* event) {
    if (auto* list = qobject_cast<QListWidget*>(watched); list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QListWidgetItem* item = list->currentItem();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && item) {
            const QPointer<QListWidget> alive(list);
            if (item->flags() & Qt::ItemIsEnabled)
                emit itemClicked(item->data(KeyRole).toString());
            if (alive)
                alive->clearSelection();
            return true;
        }
    }
    auto* header = qobject_cast<QAbstractButton*>(watched);
    if (header && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Down) {
            // Headers are laid out in group order, each before its group's page.
            const QList<QAbstractButton*> headers =
                findChildren<QAbstractButton*>(QStringLiteral("qt_toolbox_toolboxbutton"));
            if (const qsizetype index = headers.indexOf(header); index >= 0 && index < count()) {
                openGroup(int(index));
                return true;
            }
        }
    }
    return QToolBox::eventFilter(watched, event);
}

QListWidget* ListBar::group(int index) const {
    return qobject_cast<QListWidget*>(widget(index));
}

void ListBar::addItem(int groupIndex, const QString& caption, const QString& key, bool enabled) {
    auto* item = new QListWidgetItem(caption, group(groupIndex));
    item->setData(KeyRole, key);
    item->setToolTip(caption.trimmed());
    if (!enabled)
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
}

QListWidgetItem* ListBar::findItem(const QString& key) const {
    for (int g = 0; g < count(); ++g) {
        QListWidget* list = group(g);
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(KeyRole).toString() == key)
                return list->item(i);
        }
    }
    return nullptr;
}

void ListBar::setItemEnabled(const QString& key, bool enabled) {
    if (QListWidgetItem* item = findItem(key))
        item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
}

bool ListBar::isItemEnabled(const QString& key) const {
    const QListWidgetItem* item = findItem(key);
    return item && (item->flags() & Qt::ItemIsEnabled);
}

QStringList ListBar::captions(int groupIndex) const {
    QStringList out;
    QListWidget* list = group(groupIndex);
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList ListBar::keys(int groupIndex) const {
    QStringList out;
    QListWidget* list = group(groupIndex);
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->data(KeyRole).toString();
    return out;
}

void ListBar::activate(const QString& key) {
    QListWidgetItem* item = findItem(key);
    if (item && (item->flags() & Qt::ItemIsEnabled))
        emit itemClicked(key);
}
