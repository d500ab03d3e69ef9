#pragma once

#include <QtGlobal>
#include <memory>
#include <optional>

class Catalogue;
class Database;

// The whole catalogue kept from one analysis to the next. Reading it costs far more than an
// analysis, so it is read again only when ProgInfo.CatalogueStamp has changed: the schema's
// triggers change it on every catalogue write, by this connection or any other.
class CatalogueCache {
public:
    // The kept snapshot while the stamp is as it was when it was read; otherwise a new one.
    std::shared_ptr<const Catalogue> current(Database& db);

private:
    std::shared_ptr<const Catalogue> m_snapshot;
    std::optional<qint64> m_stamp; // none: the file gives no stamp, so the snapshot is never reused
};
