#pragma once

#include "online/OnlineConfig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The work of pellora-update: fetch the release package Update.txt names together with its
// signed manifest (ReleaseSignature.h), verify it, and only then hand it to the system's
// package installer. The copy installed is the copy verified, in a folder of the updater's own
// that nobody else may write to. A package that does not verify is deleted; nothing
// unverified is installed or run.
class Updater {
public:
    // No release package is larger; a server offering more is not listened to.
    static constexpr qint64 MaxPackageBytes = qint64(512) * 1024 * 1024;

    enum class Outcome {
        Installed,     // the installer took the package
        NeedsRights,   // verified, but installing needs rights this user lacks: command says how
        InstallFailed, // verified, the installer refused it
        NotConfigured,
        NoConnection,
        NoPackage,    // Update.txt names no package, or the package could not be fetched or is too large
        Unsigned,     // no signature on the server: the package was deleted
        BadSignature, // the signature does not match or signs another release: the package was deleted
    };
    struct Report {
        Outcome outcome = Outcome::NoPackage;
        QString package;     // the package as it was downloaded, in the download folder
        QStringList command; // NeedsRights: what the user runs with rights (rightsCommand)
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
    // The command as a shell line, every word single-quoted: pasted into a shell, a name
    // from the server stays one word and runs nothing.
    static QString shellLine(const QStringList& command);

    // Without the rights to install, the user is told to run this with them: the updater
    // again, which downloads and verifies anew as the administrator. Whatever lies in the
    // user's download folder is never what an administrator's command installs unchecked.
    QStringList rightsCommand;

    Report run();

private:
    OnlineConfig m_config;
    QString m_downloadFolder;
    QByteArray m_publicKey;
};
