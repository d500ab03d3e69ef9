#include "CurlFtp.h"

#include "RemotePath.h"

#include <QRegularExpression>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr long ConnectTimeoutSeconds = 30;
constexpr long ReplyTimeoutSeconds = 60;
// A transfer that moves nothing for this long is given up.
constexpr long StallSeconds = 60;
constexpr long BufferBytes = 256 * 1024;
// Longest wait for network activity before libcurl gets another turn. libcurl 7.88 can
// forget to wake itself after a passive-mode reply and would sit out its own 200 ms or
// 1 s timeout before opening the data connection.
constexpr int PollCapMs = 10;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Commands libcurl sends around the caller's own; their replies say nothing about the
// caller's operation.
bool housekeeping(const QByteArray& verb) {
    static const char* const verbs[] = {"AUTH", "PBSZ", "PROT", "PWD",  "FEAT", "TYPE",
                                        "PASV", "EPSV", "PORT", "EPRT", "REST", "QUIT"};
    for (const char* v : verbs) {
        if (verb == v)
            return true;
    }
    return false;
}

// curl_slist owned for the length of one call.
struct CommandList {
    curl_slist* list = nullptr;
    ~CommandList() { curl_slist_free_all(list); }
    void append(const QString& command) { list = curl_slist_append(list, command.toUtf8().constData()); }
};

} // namespace

// A server that refuses the rest of an upload (a size limit) closes the data connection and
// explains on the control connection. libcurl would write on into the closed connection,
// meet a broken pipe and drop the control connection with the reply unread. So libcurl
// writes an upload into a socket pair instead, and a thread passes it on to the data
// connection (and the little the server sends back, such as TLS alerts, the other way).
// Once the server has hung up, the rest is thrown away, the upload ends, and libcurl reads
// the reply. The thread also passes on the end of the upload while libcurl waits for the
// server's last word.
class CurlFtp::UploadRelay {
public:
    static std::unique_ptr<UploadRelay> insert(curl_socket_t socket) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
            return nullptr;
        const int net = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
        // The pair's one end takes the data connection's number, so libcurl writes into it.
        if (net < 0 || ::dup3(pair[0], socket, O_CLOEXEC) < 0) {
            if (net >= 0)
                ::close(net);
            ::close(pair[0]);
            ::close(pair[1]);
            return nullptr;
        }
        ::close(pair[0]);
        std::unique_ptr<UploadRelay> relay(new UploadRelay(net, pair[1]));
        relay->m_thread = std::thread([r = relay.get()] { r->run(); });
        return relay;
    }

    ~UploadRelay() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_net);
        ::close(m_local);
    }

    bool cut() const { return m_cut.load(); }

private:
    UploadRelay(int net, int local) : m_net(net), m_local(local) {}

    void run() {
        QByteArray up(BufferBytes, Qt::Uninitialized);
        char down[4096];
        qsizetype upFrom = 0, upTo = 0;
        bool localDone = false, netDone = false;
        while (!m_stop && !(localDone && (netDone || m_cut))) {
            pollfd fds[2] = {{m_local, short(!localDone && upFrom == upTo ? POLLIN : 0), 0},
                             {m_net, short(netDone ? 0 : POLLIN | POLLRDHUP | (upFrom < upTo ? POLLOUT : 0)), 0}};
            if (::poll(fds, 2, 50) < 0 && errno != EINTR)
                break;
            if (!netDone && (fds[1].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(m_net, down, sizeof down, 0);
                if (n > 0) {
                    ::send(m_local, down, size_t(n), MSG_NOSIGNAL);
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    netDone = true;
                    // Before the end of the upload, the server's hang-up is a refusal.
                    if (!localDone)
                        m_cut = true;
                }
            }
            if (upFrom < upTo && (fds[1].revents & POLLOUT) && !m_cut) {
                const ssize_t n = ::send(m_net, up.constData() + upFrom, size_t(upTo - upFrom), MSG_NOSIGNAL);
                if (n > 0)
                    upFrom += n;
                else if (n < 0 && errno != EAGAIN && errno != EINTR)
                    m_cut = true;
            }
            if (m_cut)
                upFrom = upTo = 0;
            if (!localDone && upFrom == upTo && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(m_local, up.data(), size_t(up.size()), 0);
                if (n > 0) {
                    upFrom = 0;
                    upTo = m_cut ? 0 : n;
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    localDone = true;
                    ::shutdown(m_net, SHUT_WR);
                }
            }
        }
    }

    int m_net;
    int m_local;
    std::atomic_bool m_cut{false};
    std::atomic_bool m_stop{false};
    std::thread m_thread;
};

QString CurlFtp::Result::description() const {
    if (replyCode >= 400 && !reply.isEmpty())
        return reply;
    return error;
}

bool CurlFtp::Result::unreachable() const {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return true;
    case CURLE_OPERATION_TIMEDOUT:
        return replyCode == 0;
    default:
        return false;
    }
}

CurlFtp::CurlFtp(const Options& options) : m_options(options) {
    initCurlOnce();
    m_curl = curl_easy_init();
    m_multi = curl_multi_init();
    m_url = curl_url();
    m_user = options.user.toUtf8();
    m_password = options.password.toUtf8();
    m_proxy = options.proxy.toUtf8();
    m_caFile = options.caFile.toUtf8();
    // libcurl wants the bypass list comma-separated; the component took ";" and blanks too.
    m_noProxy =
        options.noProxy.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts).join(u',').toUtf8();

    QString host = options.host.trimmed();
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']'; // an IPv6 address
    if (!m_curl || !m_multi || !m_url) {
        m_setupError = QStringLiteral("The FTP client could not be set up");
    } else if (curl_url_set(m_url, CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
               curl_url_set(m_url, CURLUPART_HOST, host.toUtf8().constData(), 0) != CURLUE_OK ||
               curl_url_set(m_url, CURLUPART_PORT, QByteArray::number(options.port).constData(), 0) != CURLUE_OK) {
        m_setupError = QStringLiteral("Not a usable server name: %1").arg(options.host);
    }
}

CurlFtp::~CurlFtp() {
    // The multi handle holds the connection; closing it says goodbye (QUIT) to the server.
    if (m_multi)
        curl_multi_cleanup(m_multi);
    if (m_curl)
        curl_easy_cleanup(m_curl);
    if (m_url)
        curl_url_cleanup(m_url);
    m_password.fill('\0');
}

bool CurlFtp::prepare(const QByteArray& urlPath) {
    if (!m_setupError.isEmpty() || !m_multi)
        return false;
    // Reset keeps the open connection; only the options start afresh.
    curl_easy_reset(m_curl);
    if (curl_url_set(m_url, CURLUPART_PATH, urlPath.constData(), 0) != CURLUE_OK)
        return false;
    curl_easy_setopt(m_curl, CURLOPT_CURLU, m_url);
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(m_curl, CURLOPT_USERNAME, m_user.constData());
    curl_easy_setopt(m_curl, CURLOPT_PASSWORD, m_password.constData());
    curl_easy_setopt(m_curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    // libcurl 7.88 fails every active-mode transfer under TLS, some only after a long wait.
    if (!m_options.passive && !m_options.requireTls)
        curl_easy_setopt(m_curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(m_curl, CURLOPT_USE_SSL, long(m_options.requireTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    // Servers that insist on the data connection resuming the control connection's TLS
    // session fail libcurl 7.88's uploads under TLS 1.3; under 1.2 the resumption works.
    if (m_options.requireTls)
        curl_easy_setopt(m_curl, CURLOPT_SSLVERSION,
                         m_tls13 ? long(CURL_SSLVERSION_TLSv1_3)
                                 : long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
    if (!m_caFile.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, m_caFile.constData());
    if (!m_proxy.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_PROXY, m_proxy.constData());
    if (!m_noProxy.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_NOPROXY, m_noProxy.constData());
    // Through a proxy, FTP commands only work inside a tunnel.
    curl_easy_setopt(m_curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, "Tesvar FTP Client");
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_TCP_KEEPALIVE, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A session called off while a name is being resolved is not held up by the resolver.
    curl_easy_setopt(m_curl, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, ReplyTimeoutSeconds);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, BufferBytes);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &CurlFtp::onHeader);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // libcurl hands a few HTTP-like lines of its own to the body as well; nobody wants them.
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CurlFtp::onDiscard);
    // The commands sent come only through the debug hook, which libcurl calls only when verbose.
    curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &CurlFtp::onDebug);
    curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SOCKOPTFUNCTION, &CurlFtp::onSocketOption);
    curl_easy_setopt(m_curl, CURLOPT_SOCKOPTDATA, this);
    return true;
}

void CurlFtp::dropConnection() {
    curl_multi_cleanup(m_multi);
    m_multi = curl_multi_init();
    m_unanswered.clear();
    m_dataUsed = false;
}

CurlFtp::Result CurlFtp::transfer() {
    // Under TLS 1.3 the session a data connection resumes is replaced by the tickets of
    // the data connections before it, which servers demanding the control connection's own
    // session refuse ("425"): only the first transfer of a control connection can use it.
    if (m_tls13 && m_dataUsed)
        dropConnection();
    Result r = perform();
    m_dataUsed = true;
    return r;
}

CurlFtp::Result CurlFtp::perform() {
    Result r = performOnce();
    long connects = 0;
    curl_easy_getinfo(m_curl, CURLINFO_NUM_CONNECTS, &connects);
    const bool nothingAnswered = m_firstFinalCode == 0 && (r.code == CURLE_RECV_ERROR || r.code == CURLE_SEND_ERROR ||
                                                           r.code == CURLE_GOT_NOTHING);
    // The connection kept open between calls had been closed by the server (an idle
    // time-out, "421"): the call did nothing yet and goes again on a new one, logged in afresh.
    if (!r.ok() && connects == 0 && m_bodyBytes == 0 && (nothingAnswered || m_firstFinalCode == 421)) {
        dropConnection();
        r = performOnce();
    }
    return r;
}

CurlFtp::Result CurlFtp::performOnce() {
    m_multiCode.clear();
    m_pending.clear();
    m_replyCode = 0;
    m_reply.clear();
    m_replyLines.clear();
    m_answers.clear();
    m_firstFinalCode = 0;
    m_bodyBytes = 0;
    m_dataSocket = CURL_SOCKET_BAD;
    m_relay.reset();
    m_errorBuffer[0] = '\0';

    Result r;
    r.code = run();
    r.replyCode = m_replyCode;
    r.reply = m_reply;
    if (!r.ok())
        r.error = QString::fromUtf8(m_errorBuffer[0] ? m_errorBuffer : curl_easy_strerror(r.code));
    // A failure the server did not explain (a drop, a broken data connection, a stop asked
    // for), a server closing down, or a command still waiting for its reply (libcurl 7.88
    // takes a refused RETR under TLS for a failed EPSV and sends PASV after it): the next
    // reply would be taken for another command's, so the next call starts afresh.
    if ((!r.ok() && r.replyCode < 400) || r.replyCode == 421 || !m_unanswered.isEmpty())
        dropConnection();
    return r;
}

CURLcode CurlFtp::outOfTime() {
    const char* why = nullptr;
    CURLcode code = CURLE_OK;
    if (m_options.stop && m_options.stop->load()) {
        why = "The transfer was stopped";
        code = CURLE_ABORTED_BY_CALLBACK;
    } else if (m_options.deadline.hasExpired()) {
        why = "The time allowed for the transfer ran out";
        code = CURLE_OPERATION_TIMEDOUT;
    }
    if (why)
        qstrncpy(m_errorBuffer, why, sizeof m_errorBuffer);
    return code;
}

CURLcode CurlFtp::run() {
    if (const CURLcode late = outOfTime())
        return late;
    if (curl_multi_add_handle(m_multi, m_curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
        // Looked at between turns, never more than PollCapMs apart: also while connecting
        // or waiting for a reply, where libcurl calls no callback of ours.
        if (const CURLcode late = outOfTime()) {
            curl_multi_remove_handle(m_multi, m_curl);
            m_relay.reset();
            return late;
        }
        int running = 0;
        if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0)
            break;
        if (curl_multi_poll(m_multi, nullptr, 0, PollCapMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_curl)
            result = msg->data.result;
    }
    curl_multi_remove_handle(m_multi, m_curl);
    // libcurl has closed its end by now; the relay has passed the end of the upload on.
    m_relay.reset();
    return result;
}

namespace {

CurlFtp::Result setupFailure(const QString& why) {
    CurlFtp::Result r;
    r.code = CURLE_URL_MALFORMAT;
    r.error = why;
    return r;
}

} // namespace

CurlFtp::Result CurlFtp::login() {
    CommandList feat;
    feat.append(QStringLiteral("*FEAT")); // "*": a server without FEAT is no failure
    Result r;
    for (const bool tls13 : {false, true}) {
        m_tls13 = tls13;
        if (!prepare("/"))
            return setupFailure(m_setupError);
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(m_curl, CURLOPT_QUOTE, feat.list);
        r = perform();
        // A handshake that fails under 1.2 is tried once more with 1.3 alone.
        if (r.code != CURLE_SSL_CONNECT_ERROR || !m_options.requireTls)
            break;
        if (tls13)
            r.error = QStringLiteral("The server requires a TLS version this library does not offer.");
    }
    if (!r.ok())
        return r;

    const char* entry = nullptr;
    curl_easy_getinfo(m_curl, CURLINFO_FTP_ENTRY_PATH, &entry);
    m_entryPath = entry ? QString::fromUtf8(entry) : QString();
    m_mlsd = false;
    for (const QByteArray& line : std::as_const(m_replyLines)) {
        const QByteArray feature = line.trimmed().toUpper();
        if (feature.startsWith("MLST") || feature.startsWith("MLSD"))
            m_mlsd = true;
    }
    return r;
}

CurlFtp::Result CurlFtp::commands(const QStringList& commands) {
    Result r;
    for (const QString& c : commands) {
        if (!prepare("/"))
            return setupFailure(m_setupError);
        // libcurl closes the connection after a refused command; "*" makes it carry on, and
        // the refusal is told from the reply here. One command per call, so that nothing
        // follows a refusal.
        CommandList list;
        list.append(u'*' + c);
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(m_curl, CURLOPT_QUOTE, list.list);
        r = perform();
        if (r.ok() && r.replyCode >= 400) {
            r.code = CURLE_QUOTE_ERROR;
            r.error = QStringLiteral("The server refused %1").arg(c.section(u' ', 0, 0));
        }
        if (!r.ok())
            break;
    }
    return r;
}

CurlFtp::Result CurlFtp::sequence(const QStringList& commands) {
    if (!prepare("/"))
        return setupFailure(m_setupError);
    CommandList list;
    QList<QByteArray> verbs;
    for (const QString& c : commands) {
        list.append(u'*' + c);
        verbs.append(c.section(u' ', 0, 0).toUpper().toUtf8());
    }
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_curl, CURLOPT_QUOTE, list.list);
    Result r = perform();
    if (!r.ok())
        return r;
    for (const Answer& a : std::as_const(m_answers)) {
        if (a.code >= 400 && verbs.contains(a.verb)) {
            r.code = CURLE_QUOTE_ERROR;
            r.replyCode = a.code;
            r.reply = a.text;
            r.error = QStringLiteral("The server refused %1").arg(QString::fromUtf8(a.verb));
            m_lastResponse = a.text;
            break;
        }
    }
    return r;
}

CurlFtp::Result CurlFtp::size(const QString& path, qint64* size) {
    *size = -1;
    if (!prepare(RemotePath::urlPath(path, false)))
        return setupFailure(QStringLiteral("Not a usable remote name: %1").arg(path));
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    Result r = perform();
    // libcurl reads "213 abc" or "213 -5" as an unknown size; a server that says such a thing
    // is not to be trusted with the transfer either.
    for (const QByteArray& line : std::as_const(m_replyLines)) {
        if (!r.ok() || !line.startsWith("213"))
            continue;
        const QByteArray value = line.mid(4).trimmed();
        bool whole = !value.isEmpty() && line.size() > 3 && line[3] == ' ';
        for (const char c : value)
            whole = whole && isDigit(c);
        if (whole)
            value.toLongLong(&whole);
        if (!whole) {
            r.code = CURLE_FTP_WEIRD_SERVER_REPLY;
            r.error =
                QStringLiteral("The server's answer to SIZE is not a size: %1").arg(QString::fromUtf8(line.left(200)));
            return r;
        }
    }
    curl_off_t length = -1;
    if (r.ok() && curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        *size = length;
    return r;
}

CurlFtp::Result CurlFtp::download(const QString& path, bool ascii, qint64 offset, const Sink& sink, const Tick& tick) {
    if (!prepare(RemotePath::urlPath(path, false)))
        return setupFailure(QStringLiteral("Not a usable remote name: %1").arg(path));
    if (offset > 0)
        curl_easy_setopt(m_curl, CURLOPT_RESUME_FROM_LARGE, curl_off_t(offset));
    m_sink = &sink;
    m_tick = &tick;
    curl_easy_setopt(m_curl, CURLOPT_TRANSFERTEXT, long(ascii));
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CurlFtp::onWrite);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CurlFtp::onProgress);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    const Result r = transfer();
    m_sink = nullptr;
    m_tick = nullptr;
    return r;
}

CurlFtp::Result CurlFtp::upload(const QString& path, bool ascii, qint64 size, const Source& source, const Tick& tick) {
    if (!prepare(RemotePath::urlPath(path, false)))
        return setupFailure(QStringLiteral("Not a usable remote name: %1").arg(path));
    m_source = &source;
    m_tick = &tick;
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(m_curl, CURLOPT_TRANSFERTEXT, long(ascii));
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CurlFtp::onRead);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CurlFtp::onProgress);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    const Result r = transfer();
    m_source = nullptr;
    m_tick = nullptr;
    return r;
}

CurlFtp::Result CurlFtp::list(const QString& folder, bool mlsd, QByteArray* listing) {
    listing->clear();
    if (!prepare(RemotePath::urlPath(folder, true)))
        return setupFailure(QStringLiteral("Not a usable remote name: %1").arg(folder));
    m_listing = listing;
    if (mlsd)
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CurlFtp::onWrite);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    const Result r = transfer();
    m_listing = nullptr;
    return r;
}

// Every line the server sends on the control connection comes here; libcurl adds a few
// HTTP-like lines of its own ("Content-Length: ..."), which start with neither a digit
// nor a blank and are left out.
CurlFtp::Result CurlFtp::list(const QString& folder, bool mlsd, const Sink& sink) {
    if (!prepare(RemotePath::urlPath(folder, true)))
        return setupFailure(QStringLiteral("Not a usable remote name: %1").arg(folder));
    m_sink = &sink;
    if (mlsd)
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CurlFtp::onWrite);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    const Result r = transfer();
    m_sink = nullptr;
    return r;
}

size_t CurlFtp::onHeader(char* data, size_t size, size_t count, void* self) {
    const size_t n = size * count;
    static_cast<CurlFtp*>(self)->takeLine(QByteArray(data, qsizetype(n)));
    return n;
}

void CurlFtp::takeLine(QByteArray line) {
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const bool hasCode = line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]);
    if (m_multiCode.isEmpty()) {
        if (!hasCode)
            return;
        m_pending = {line};
        if (line.size() > 3 && line[3] == '-')
            m_multiCode = line.left(3);
        else
            finishReply();
        return;
    }
    m_pending.append(line);
    if (line.startsWith(m_multiCode) && (line.size() == 3 || line[3] == ' ')) {
        m_multiCode.clear();
        finishReply();
    }
}

void CurlFtp::finishReply() {
    m_replyCode = m_pending.first().left(3).toInt();
    QStringList text;
    for (const QByteArray& l : std::as_const(m_pending))
        text.append(QString::fromUtf8(l));
    m_reply = text.join(u'\n');
    m_replyLines += m_pending;
    m_pending.clear();
    // 1xx only says a transfer begins; the command's own reply follows.
    if (m_replyCode < 200)
        return;
    if (m_firstFinalCode == 0)
        m_firstFinalCode = m_replyCode;
    if (m_unanswered.isEmpty()) {
        // Unasked: the greeting, or a server closing down. Only the latter tells the caller anything.
        if (m_replyCode >= 400)
            m_lastResponse = m_reply;
        return;
    }
    const QByteArray verb = m_unanswered.takeFirst();
    m_answers.append({verb, m_replyCode, m_reply});
    if (!housekeeping(verb) || m_replyCode >= 400)
        m_lastResponse = m_reply;
}

int CurlFtp::onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    // Only the command's name is kept: a PASS line carries the password.
    if (type == CURLINFO_HEADER_OUT) {
        QByteArray line(data, qsizetype(qMin<size_t>(size, 16)));
        const qsizetype end = line.indexOf(' ');
        if (end >= 0)
            line.truncate(end);
        static_cast<CurlFtp*>(self)->m_unanswered.append(line.trimmed().toUpper());
    }
    return 0;
}

int CurlFtp::onSocketOption(void* self, curl_socket_t socket, curlsocktype) {
    // The data connection is opened (or accepted) after the control connection, so during a
    // transfer the newest socket is the data connection's.
    static_cast<CurlFtp*>(self)->m_dataSocket = socket;
    return CURL_SOCKOPT_OK;
}

size_t CurlFtp::onWrite(char* data, size_t size, size_t count, void* self) {
    auto* me = static_cast<CurlFtp*>(self);
    const size_t n = size * count;
    me->m_bodyBytes += qint64(n);
    if (me->m_listing) {
        me->m_listing->append(data, qsizetype(n));
        return n;
    }
    if (me->m_sink && (*me->m_sink)(data, n))
        return n;
    return CURL_WRITEFUNC_ERROR;
}

size_t CurlFtp::onDiscard(char*, size_t size, size_t count, void*) {
    return size * count;
}

size_t CurlFtp::onRead(char* data, size_t size, size_t count, void* self) {
    auto* me = static_cast<CurlFtp*>(self);
    if (!me->m_source)
        return CURL_READFUNC_ABORT;
    // The data connection is open once libcurl asks for the first bytes.
    if (!me->m_relay && me->m_dataSocket != CURL_SOCKET_BAD) {
        curl_socket_t control = CURL_SOCKET_BAD;
        curl_easy_getinfo(me->m_curl, CURLINFO_ACTIVESOCKET, &control);
        if (control != me->m_dataSocket)
            me->m_relay = UploadRelay::insert(me->m_dataSocket);
    }
    // The server refused the rest: the upload ends here, and libcurl reads why.
    if (me->m_relay && me->m_relay->cut())
        return 0;
    const size_t n = (*me->m_source)(data, size * count);
    if (n != CURL_READFUNC_ABORT)
        me->m_bodyBytes += qint64(n);
    return n;
}

int CurlFtp::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* me = static_cast<CurlFtp*>(self);
    return me->m_tick && !(*me->m_tick)() ? 1 : 0;
}
