#pragma once

#include <QString>
#include <QToolBox>

class QListWidget;
class QListWidgetItem;

// Navigation bar: groups of items, each item with a caption and a key. One group is
// open at a time; a click on an item emits its key.
class ListBar : public QToolBox {
    Q_OBJECT
public:
    explicit ListBar(QWidget* parent = nullptr);

    struct Pictures {
        // Picture files; empty ones are left out.
        QString background; // lbar
        QString header;     // topbar
        QString headerHover;
    };
    void setPictures(const Pictures& pictures);

    int addGroup(const QString& caption);
    void addItem(int group, const QString& caption, const QString& key, bool enabled = true);
    void setItemEnabled(const QString& key, bool enabled);
    bool isItemEnabled(const QString& key) const;

    // Captions and keys of a group, in display order.
    QStringList captions(int group) const;
    QStringList keys(int group) const;
    QString groupCaption(int group) const { return itemText(group); }
    // Clicks the item as a user would (for tests and keyboard users).
    void activate(const QString& key);
    // Puts the keyboard in the open group's items.
    void focusOpenGroup();

signals:
    void itemClicked(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Group headers take the focus like any button; Return or Space opens the group and
    // moves into its items.
    void makeHeadersReachable();
    void openGroup(int index);
    QListWidgetItem* findItem(const QString& key) const;
    QListWidget* group(int index) const;
};
