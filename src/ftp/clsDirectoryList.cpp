/*
 * Looks up listing entries by 1-based position, by exact name through a name-to-index hash, or by
 * name ignoring case. Any lookup that finds nothing answers with a made-up ".." parent entry. add
 * keeps the hash and the list in step and refuses a duplicate name.
 */
#include "ferrolink/clsDirectoryList.h"

namespace {

clsDirectoryItem parentEntry() {
    clsDirectoryItem item;
    item.Directory = true;
    item.System = true;
    item.Filename = QStringLiteral("..");
    return item;
}

} // namespace

QDateTime clsDirectoryItem::zeroDate() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

clsDirectoryItem clsDirectoryList::Item(int index) const {
    // Index 0, a negative index or one past Count gives the parent entry rather than failing.
    if (index < 1 || index > m_items.size())
        return parentEntry();
    return m_items.at(index - 1);
}

clsDirectoryItem clsDirectoryList::Item(const QString& filename) const {
    if (const auto it = m_byName.constFind(filename); it != m_byName.cend())
        return m_items.at(*it);
    // Callers written for case-blind servers ask for "UPDATE.TXT" and mean "Update.txt".
    for (const clsDirectoryItem& item : m_items) {
        if (item.Filename.compare(filename, Qt::CaseInsensitive) == 0)
            return item;
    }
    return parentEntry();
}

clsDirectoryItem clsDirectoryList::Item(const QVariant& index) const {
    switch (index.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        // Text goes by name even when it holds digits, so "3" looks up a file named "3".
        return Item(index.toString());
    default:
        break;
    }
    bool isNumber = false;
    const qlonglong position = index.toLongLong(&isNumber);
    if (!isNumber || position < 1 || position > m_items.size())
        return parentEntry();
    // The range is checked first, so this cast to int cannot cut the value short.
    return Item(int(position));
}

bool clsDirectoryList::add(const clsDirectoryItem& item) {
    if (m_byName.contains(item.Filename))
        return false;
    // The current size is the index the appended item will have.
    m_byName.insert(item.Filename, m_items.size());
    m_items.append(item);
    return true;
}
