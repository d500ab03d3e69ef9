#pragma once

#include "ferrolink/clsDirectoryList.h"
#include "ferrolink/ferrolink_global.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <stdexcept>

// A failure of the local side (a local file that cannot be read or written) or a misuse
// of the library. Failures on the server's side never throw: they come as FTPError.
class FERROLINK_EXPORT FerrolinkError : public std::runtime_error {
public:
    // Numbers as the runtime gives them for the same failures.
    enum : int { FileNotFound = 53, DeviceIOError = 57, PathFileAccessError = 75 };

    FerrolinkError(int number, const QString& description);
    int number() const { return m_number; }
    QString description() const { return QString::fromUtf8(what()); }

private:
    int m_number;
};

// One FTP session: set the properties, Connect, run any number of operations, Disconnect.
// Every operation reports its outcome through its result and the signals below; all of
// them run on the caller's thread. Remote names are relative to the current remote folder
// (SetCurrDirectory) unless they begin with "/".
class FERROLINK_EXPORT clsFTP : public QObject {
    Q_OBJECT
    Q_PROPERTY(tv_TransferType TransferType READ TransferType WRITE setTransferType)
    Q_PROPERTY(QString proxyBypassList READ proxyBypassList WRITE setProxyBypassList)
    Q_PROPERTY(int FTPPort READ FTPPort WRITE setFTPPort)
    Q_PROPERTY(QString ProxyServer READ ProxyServer WRITE setProxyServer)
    Q_PROPERTY(bool Passive READ Passive WRITE setPassive)
    Q_PROPERTY(QString InitDir READ InitDir WRITE setInitDir)
    Q_PROPERTY(QString Host READ Host WRITE setHost)
    Q_PROPERTY(QString Password READ Password WRITE setPassword)
    Q_PROPERTY(QString UserName READ UserName WRITE setUserName)
    Q_PROPERTY(bool ShowDialog READ ShowDialog WRITE setShowDialog)
    Q_PROPERTY(bool RequireTLS READ RequireTLS WRITE setRequireTLS)
    Q_PROPERTY(QString CACertificates READ CACertificates WRITE setCACertificates)
    Q_PROPERTY(qint64 MaxListingBytes READ MaxListingBytes WRITE setMaxListingBytes)
    Q_PROPERTY(int MaxListingEntries READ MaxListingEntries WRITE setMaxListingEntries)
    Q_PROPERTY(qint64 MaxDownloadBytes READ MaxDownloadBytes WRITE setMaxDownloadBytes)
    Q_PROPERTY(bool KeepPartialDownloads READ KeepPartialDownloads WRITE setKeepPartialDownloads)

public:
    enum tv_TransferType { tv_Unknown = 0, tv_ASCII = 1, tv_Binary = 2 };
    Q_ENUM(tv_TransferType)

    // ErrorNumber of an FTPError the library raises itself without asking the server:
    // a name with a line break, no connection, a port out of range, a call made while a
    // transfer is running, a download over MaxDownloadBytes. Failures reported by the server
    // or the network carry 0.
    static constexpr int RefusedError = 5;

    explicit clsFTP(QObject* parent = nullptr);
    ~clsFTP() override;

    tv_TransferType TransferType() const { return m_transferType; }
    void setTransferType(tv_TransferType t) { m_transferType = t; }
    // Hosts reached without the proxy, separated by ";", "," or blanks.
    QString proxyBypassList() const { return m_proxyBypassList; }
    void setProxyBypassList(const QString& s) { m_proxyBypassList = s; }
    // 1 to 65535.
    int FTPPort() const { return m_port; }
    void setFTPPort(int port) { m_port = port; }
    // The result of the last GetDirectoryListing.
    clsDirectoryList Directory() const;
    // The server's reply to the last operation, lines joined by "\n": to its own command,
    // not to those the library adds around it (TYPE, PASV, REST 0 and the like). After a
    // failed Connect, the text of its FTPError (or why nothing answered); empty before any.
    QString LastServerReply() const;
    // Empty: the proxy the environment names, if any.
    QString ProxyServer() const { return m_proxyServer; }
    void setProxyServer(const QString& s) { m_proxyServer = s; }
    // Takes effect at the next Connect. With RequireTLS every transfer is passive all the
    // same: libcurl fails active transfers under TLS.
    bool Passive() const { return m_passive; }
    void setPassive(bool on) { m_passive = on; }
    // Kept for the caller; the session itself never uses it.
    QString InitDir() const { return m_initDir; }
    void setInitDir(const QString& s) { m_initDir = s; }
    QString Host() const { return m_host; }
    void setHost(const QString& s) { m_host = s; }
    QString Password() const { return m_password; }
    void setPassword(const QString& s) { m_password = s; }
    QString UserName() const { return m_userName; }
    void setUserName(const QString& s) { m_userName = s; }
    // Shows the wait window with its Cancel button during transfers, when the program
    // has a widget application; without one, transfers simply run without a window.
    bool ShowDialog() const { return m_showDialog; }
    void setShowDialog(bool on) { m_showDialog = on; }
    // Connect fails unless the server agrees to explicit TLS (AUTH TLS) for the control and
    // the data connections, with a certificate that checks out for Host; without TLS on
    // offer, FTPError says "The server does not offer TLS: " and the server's answer.
    // Transfers are then always passive. TLS 1.2 comes first: under it every data connection
    // resumes the control connection's TLS session, as many servers demand. A server that
    // offers only TLS 1.3 gets 1.3, and then each transfer after the first of a connection
    // goes on a new one (a login more), since libcurl resumes the wrong session under 1.3.
    // A server with neither fails Connect with "The server requires a TLS version this
    // library does not offer."
    bool RequireTLS() const { return m_requireTls; }
    void setRequireTLS(bool on) { m_requireTls = on; }
    // A PEM file of the certificate authorities to trust; empty: the system's own.
    QString CACertificates() const { return m_caCertificates; }
    void setCACertificates(const QString& path) { m_caCertificates = path; }
    // A folder listing longer than this, or with more entries, fails with FTPError and
    // gives no entries: a server cannot make the caller hold an endless listing.
    qint64 MaxListingBytes() const { return m_maxListingBytes; }
    void setMaxListingBytes(qint64 bytes) { m_maxListingBytes = bytes; }
    int MaxListingEntries() const { return m_maxListingEntries; }
    void setMaxListingEntries(int entries) { m_maxListingEntries = entries; }
    // A download the server says is larger than this is not started, and one that brings
    // more stops there: both fail with FTPError and leave no file. 0 or less: no limit.
    qint64 MaxDownloadBytes() const { return m_maxDownloadBytes; }
    void setMaxDownloadBytes(qint64 bytes) { m_maxDownloadBytes = bytes; }
    // A download that fails part-way (or is cancelled) leaves what came as sLocal + ".part",
    // and the next binary GetFileProgress into the same sLocal asks the server to go on from
    // there (REST) instead of starting over, as long as the part is shorter than the remote
    // file; nothing tells whether the remote file changed in between. Off (the default):
    // nothing of a failed download stays. A download over MaxDownloadBytes never leaves a part.
    bool KeepPartialDownloads() const { return m_keepPartial; }
    void setKeepPartialDownloads(bool on) { m_keepPartial = on; }
    // Once the deadline has passed, the operation in progress fails (a slow server cannot
    // hold the caller longer) and so does every later one, Connect included. Default: never.
    // Both take effect at the next operation.
    QDeadlineTimer Deadline() const { return m_deadline; }
    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }
    // Set from any thread, the flag stops the operation in progress within moments and fails
    // every later one: how another thread calls off a session it does not own.
    void setStopFlag(std::shared_ptr<const std::atomic_bool> flag) { m_stop = std::move(flag); }

    // Lists the entries of the current remote folder that match sFilter ("*" and "?" as
    // wildcards; empty, "*" and "*.*" match all). A leading folder part ("pub/*.zip")
    // lists that folder instead. False, with FTPError "No files match " and sFilter, when
    // nothing matches.
    bool GetDirectoryListing(const QString& sFilter);
    // Always False.
    bool Disconnect();
    // The size in bytes; -1 when there is no such file, -2 on any other failure.
    qint64 GetRemoteFileSize(const QString& sFile);
    // Download. True when it completed or was cancelled in the wait window. The local file
    // is replaced only by a complete download; a cancelled or failed one leaves any earlier
    // file of that name as it was. A remote file of 0 bytes is not fetched (False).
    // The non-const form hands the names back with the surrounding blanks trimmed.
    bool GetFileProgress(QString& sLocal, QString& sRemote);
    bool GetFileProgress(const QString& sLocal, const QString& sRemote);
    // Upload. True when it completed or was cancelled in the wait window. The progress
    // reaches the file's size only once the server has confirmed the whole upload.
    bool PutFileProgress(QString& sRemote, QString& sLocal);
    bool PutFileProgress(const QString& sRemote, const QString& sLocal);
    // Closes any earlier connection first. Never throws; a failure comes as FTPError, except
    // when the server (or the proxy) cannot be reached at all: then False without any event.
    // The connection stays open between operations; when the server has closed it meanwhile
    // (an idle time-out, "421"), the next operation logs in again and goes on by itself.
    bool Connect();
    // Empty on failure.
    QString GetCurrDirectory();
    bool SetCurrDirectory(const QString& sDir);
    bool DeleteFile(const QString& sRemote);
    bool CreateDirectory(const QString& sDirectory);
    bool RemoveDirectory(const QString& sDirectory);
    bool RenameFile(const QString& sExisting, const QString& sNewName);

signals:
    // Event numbers 1 to 7 of the component, in order.
    void TransferProgress(qint64 lCurrentBytes, qint64 lTotalBytes);
    void Cancelled();
    void FTPError(int ErrorNumber, const QString& Description);
    void Connected();
    void Disconnected();
    void GetPutSuccess();
    void FTPEvent(int EventNumber, const QString& Description);

private:
    class Private;

    tv_TransferType m_transferType = tv_Binary;
    QString m_proxyBypassList;
    int m_port = 21;
    QString m_proxyServer;
    bool m_passive = false;
    QString m_initDir;
    QString m_host;
    QString m_password;
    QString m_userName;
    bool m_showDialog = false;
    bool m_requireTls = false;
    QString m_caCertificates;
    qint64 m_maxListingBytes = 16 * 1024 * 1024;
    int m_maxListingEntries = 100000;
    qint64 m_maxDownloadBytes = 0;
    bool m_keepPartial = false;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    std::shared_ptr<const std::atomic_bool> m_stop;

    std::unique_ptr<Private> d;
};

// The type of clsFTP::TransferType under the name the component has always used.
using tv_TransferType = clsFTP::tv_TransferType;
