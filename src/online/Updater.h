#pragma once

#include "online/OnlineConfig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The work of pellora-update: fetch the release package Update.txt names together with its
// signature, verify it, and only then hand it to the system's package installer. A package
// that does not verify is deleted; nothing unverified is installed or run.
class Updater {
public:
    enum class Outcome {
        Installed,     // the installer took the package
        NeedsRights,   // verified, but installing needs rights this user lacks: command says how
        InstallFailed, // verified, the installer refused it
        NotConfigured,
        NoConnection,
        NoPackage,    // Update.txt names no package, or the package could not be fetched
        Unsigned,     // no signature on the server: the package was deleted
        BadSignature, // the signature does not match: the package was deleted
    };
    struct Report {
        Outcome outcome = Outcome::NoPackage;
        QString package;     // the verified package, where it was kept
        QStringList command; // the installer's command, for the user to run with rights
        QString text;        // what to tell the user
    };
    struct Install {
        bool started = false; // false: no rights to install
        bool ok = false;
        QString output;
    };

    Updater(OnlineConfig config, QString downloadFolder, QByteArray publicKey);

    // How a verified package is installed; by default the system's package installer when the
    // updater runs with the rights for it.
    std::function<Install(const QStringList& command)> install;

    // The installer command for a package file (apt for .deb).
    static QStringList installCommand(const QString& package);

    Report run();

private:
    OnlineConfig m_config;
    QString m_downloadFolder;
    QByteArray m_publicKey;
};
