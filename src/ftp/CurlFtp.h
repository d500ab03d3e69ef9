#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <curl/curl.h>
#include <functional>
#include <memory>

// One FTP control connection through libcurl. Its multi handle keeps the connection
// open between calls (and opens a new one, logging in again, when the server
// has closed it). Every path handed in is absolute; libcurl is told never to change
// folders, so the server's own current folder plays no part.
class CurlFtp {
public:
    struct Options {
        QString host;
        int port = 21;
        QString user;
        QString password;
        bool passive = false;
        QString proxy;
        QString noProxy;
        bool requireTls = false;
        QString caFile;
        // Every call fails once the deadline has passed or the flag is set.
        QDeadlineTimer deadline{QDeadlineTimer::Forever};
        std::shared_ptr<const std::atomic_bool> stop;
    };

    struct Result {
        CURLcode code = CURLE_OK;
        int replyCode = 0; // of the last complete server reply during the call, 0 if none
        QString reply;     // that reply, lines joined by "\n"
        QString error;     // libcurl's account of a failure
        bool ok() const { return code == CURLE_OK; }
        // The server's own words when it refused, libcurl's otherwise.
        QString description() const;
        // Nothing answered: the name (the server's or the proxy's) did not resolve, nobody
        // accepted the connection, or the time ran out before the first reply.
        bool unreachable() const;
    };

    // Return false to stop the download.
    using Sink = std::function<bool(const char* data, size_t size)>;
    // Return the bytes placed in the buffer, 0 at the end, or CURL_READFUNC_ABORT.
    using Source = std::function<size_t(char* buffer, size_t size)>;
    // Called now and then while a transfer waits; return false to stop it.
    using Tick = std::function<bool()>;

    explicit CurlFtp(const Options& options);
    ~CurlFtp();
    CurlFtp(const CurlFtp&) = delete;
    CurlFtp& operator=(const CurlFtp&) = delete;

    // Logs in and learns what the server offers.
    Result login();
    // Commands on the control connection, in order; stops at the first refusal, which
    // leaves the connection open.
    Result commands(const QStringList& commands);
    // Commands sent back to back, nothing of libcurl's between them (RNFR and RNTO). All of
    // them go even after a refusal; the result is the first refusal's.
    Result sequence(const QStringList& commands);
    // -1 in *size when the server would not tell; a failure when its answer is no size.
    Result size(const QString& path, qint64* size);
    // From byte offset on (REST) when offset is above 0.
    Result download(const QString& path, bool ascii, qint64 offset, const Sink& sink, const Tick& tick);
    Result upload(const QString& path, bool ascii, qint64 size, const Source& source, const Tick& tick);
    Result list(const QString& folder, bool mlsd, QByteArray* listing);
    // The listing handed on as it arrives; the sink returns false to stop it.
    Result list(const QString& folder, bool mlsd, const Sink& sink);

    // The deadline and stop flag of the calls from now on.
    void setLimits(QDeadlineTimer deadline, std::shared_ptr<const std::atomic_bool> stop) {
        m_options.deadline = deadline;
        m_options.stop = std::move(stop);
    }

    // The folder the server put us in at login.
    QString entryPath() const { return m_entryPath; }
    bool offersMlsd() const { return m_mlsd; }
    // The server's reply to the last command of the caller's own on this connection (not to
    // those libcurl adds, such as TYPE, PASV or REST 0), lines joined by "\n".
    QString lastResponse() const { return m_lastResponse; }

private:
    bool prepare(const QByteArray& urlPath);
    Result perform();
    Result performOnce();
    // perform() for a call with a data connection.
    Result transfer();
    void dropConnection();
    CURLcode run();

    // CURLE_OK while the call may go on; otherwise why not, with the words in the error buffer.
    CURLcode outOfTime();
    void takeLine(QByteArray line);
    void finishReply();

    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self);
    static int onSocketOption(void* self, curl_socket_t socket, curlsocktype purpose);
    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    static size_t onDiscard(char* data, size_t size, size_t count, void* self);
    static size_t onRead(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    CURL* m_curl = nullptr;
    CURLM* m_multi = nullptr; // owns the open connection between calls
    CURLU* m_url = nullptr;
    Options m_options;
    QByteArray m_user, m_password, m_proxy, m_noProxy, m_caFile;
    QString m_setupError;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};

    // Replies of the call in progress.
    QByteArray m_multiCode;
    QList<QByteArray> m_pending;
    int m_replyCode = 0;
    QString m_reply;
    QList<QByteArray> m_replyLines;

    // Commands sent on the open connection that still wait for their final reply, oldest
    // first: a reply is matched to its command, and a call that leaves any behind has put
    // the connection out of step.
    QList<QByteArray> m_unanswered;
    int m_firstFinalCode = 0; // of the call in progress; 0 before any
    struct Answer {
        QByteArray verb;
        int code;
        QString text;
    };
    QList<Answer> m_answers; // of the call in progress, to its commands in order
    qint64 m_bodyBytes = 0;  // moved through the data connection during the call
    curl_socket_t m_dataSocket = CURL_SOCKET_BAD;
    class UploadRelay;
    std::unique_ptr<UploadRelay> m_relay; // of the upload in progress

    QString m_lastResponse;
    QString m_entryPath;
    bool m_mlsd = false;
    // Under TLS, 1.2 first: with it every data connection can resume the control
    // connection's session. 1.3 only for a server that offers nothing older.
    bool m_tls13 = false;
    bool m_dataUsed = false; // a data connection was opened on the open control connection

    const Sink* m_sink = nullptr;
    const Source* m_source = nullptr;
    const Tick* m_tick = nullptr;
    QByteArray* m_listing = nullptr;
};
