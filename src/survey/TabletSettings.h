#pragma once

#include <QHostAddress>
#include <QString>

class Settings;
class TabletServer;

// Where the tablet page listens. Off until the clinic chose both an address and a port.
struct TabletSettings {
    QHostAddress address;
    int port = 0;
    int idleMinutes = 60;
    bool https = false;
    // The clinic's own certificate and key (PEM); empty: one made on first use.
    QString certificateFile;
    QString keyFile;

    bool isOn() const { return !address.isNull() && port > 0; }
    static TabletSettings read(const Settings& settings);
};

namespace TabletCertificate {

// Serves HTTPS with the clinic's certificate, or with one made on first use and kept in folder
// (readable by this user only). False with the reason when neither can be had.
bool use(TabletServer& server, const TabletSettings& settings, const QString& folder, QString* problem);

// A self-signed certificate for the address, made with the openssl program (an argument list,
// no shell); the key is written readable by this user only.
bool make(const QString& certificateFile, const QString& keyFile, const QHostAddress& address, QString* problem);

} // namespace TabletCertificate
