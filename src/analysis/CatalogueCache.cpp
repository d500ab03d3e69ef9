#include "analysis/CatalogueCache.h"

#include "analysis/Catalogue.h"
#include "data/Database.h"

std::shared_ptr<const Catalogue> CatalogueCache::current(Database& db) {
    // The stamp is read before the catalogue: a change committed in between leaves an older
    // stamp with the newer rows, which costs one more read later, never a stale snapshot.
    const QVariant value = db.keptScalar(QStringLiteral("SELECT CatalogueStamp FROM ProgInfo LIMIT 1"));
    const std::optional<qint64> stamp = value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong());
    if (m_snapshot && stamp && stamp == m_stamp)
        return m_snapshot;
    m_snapshot = Catalogue::load(db);
    m_stamp = stamp;
    return m_snapshot;
}
