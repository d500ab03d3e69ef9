#pragma once

#include <QString>

// The start-up password is kept only as a salted Argon2id hash; nothing in the
// program can turn it back into the password.
namespace Password {

// How hard a new hash is to compute. Login stays well under a second with the
// interactive cost; tests use the minimum so they run quickly.
struct Cost {
    unsigned long long ops;
    size_t memory;
    static Cost interactive();
    static Cost minimum();
};

// The text kept in Prefs/Password for this password; empty for an empty password, which
// then needs no hash: an empty stored text accepts exactly an empty entry.
QString hash(const QString& password, Cost cost = Cost::interactive());

// True when the typed text is the password the stored text was made from. Letter case
// counts. An empty stored text accepts only an empty entry; anything that is not a hash
// of ours accepts nothing.
bool verify(const QString& stored, const QString& typed);

} // namespace Password
