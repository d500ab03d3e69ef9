#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>

class clsFTP;

// Where the update server is and how to reach it. Nothing of it is built into the program: the
// installer or the administrator writes online.conf into the program folder, and a user may
// override single values with an online.conf of their own (userConfigFile()).
struct OnlineConfig {
    QString host;
    int port = 21;
    QString folder; // the server folder of Update.txt, MsgDate.txt and the release packages
    QString userName;
    QString password;
    bool requireTls = true;
    QString caCertificates; // empty: the system's certificate authorities

    // Web window addresses by toolbar key ("Home", "Search", "OrvikHome", "Update", "LiveHelp",
    // "FAQ", "Download", "CV"); empty where the configuration names none.
    QString webAddress(const QString& key) const;
    QString webStart;
    QString webHome;
    QString webSearch;
    QString webMakerHome;
    QString webUpdates;
    QString webLiveHelp;
    QString webFaq;
    QString webDownload;
    QString webCv;

    bool configured() const { return !host.isEmpty() && !folder.isEmpty(); }

    // The program folder's online.conf, then the user's, each value of the user's file winning.
    // fallbackFolder is the remote folder used when neither file names one (Update.dat's).
    static OnlineConfig load(const QString& programFolder, const QString& fallbackFolder = QString());
    // Reads one file over the values already in config.
    static void readFile(const QString& path, OnlineConfig& config);
    // The user's own online.conf, beside the settings store.
    static QString userConfigFile();
};

namespace Online {

// Where downloads from the update server go before they are used: the per-user cache. Every
// download of the online services is put here, so moving it is one change.
QString downloadFolder();

// What a server may make the program fetch: the version and stamp files are one short line,
// a message a few pages.
constexpr qint64 MaxLineFileBytes = 4 * 1024;
constexpr qint64 MaxMessageBytes = 2 * 1024 * 1024;
// How long a check in the background may talk to the server, everything included.
constexpr std::chrono::milliseconds CheckTimeLimit{60000};

// The bounds of one piece of work with the server: a deadline for all of it and a flag that
// calls it off from another thread. The default has neither.
struct Budget {
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    std::shared_ptr<const std::atomic_bool> stop;
};

// A new session set up from config (passive, no wait window, explicit TLS unless switched
// off) within budget, not yet connected.
void setUp(clsFTP& ftp, const OnlineConfig& config, const Budget& budget = {});

// The first item of a text file read the way a comma-separated file is read: up to the first
// comma or line end, surrounding blanks and double quotes removed. items > 1 gives that many
// items of the first line. Empty when the file cannot be read.
QString firstItem(const QString& path);
QStringList firstItems(const QString& path, int items);

} // namespace Online
