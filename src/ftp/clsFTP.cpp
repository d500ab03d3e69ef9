#include "ferrolink/clsFTP.h"

#include "CurlFtp.h"
#include "ListingParser.h"
#include "RemotePath.h"
#include "frmWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>
#include <QThread>
#include <cstdio>
#include <exception>
#include <sys/stat.h>

namespace {

// Transfers report in blocks of this many bytes, as the component always has.
constexpr qint64 BlockBytes = 255;
// Between two turns of the caller's message loop during a transfer. One turn per block
// would cost more than the transfer itself; so would reading the clock per block, which
// is why the loop is looked at once per piece libcurl hands over.
constexpr qint64 PumpIntervalMs = 25;

QString trimBlanks(const QString& s) {
    qsizetype begin = 0, end = s.size();
    while (begin < end && s[begin] == u' ')
        ++begin;
    while (end > begin && s[end - 1] == u' ')
        --end;
    return s.mid(begin, end - begin);
}

// Read, not set and restored: umask(2) would change it for every thread for a moment.
mode_t processUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    return 022;
}

} // namespace

FerrolinkError::FerrolinkError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), m_number(number) {}

class clsFTP::Private {
public:
    explicit Private(clsFTP* owner) : q(owner) {}

    clsFTP* q;
    std::unique_ptr<CurlFtp> conn;
    QString connectError; // why the last Connect failed
    QString cwd = QStringLiteral("/");
    clsDirectoryList directory;
    bool busy = false;

    // The transfer in progress.
    QPointer<frmWait> wait;
    QElapsedTimer pumpClock;
    qint64 count = 0;
    qint64 total = 0;
    bool cancelled = false;
    std::exception_ptr thrown;

    void refuse(const QString& why) { emit q->FTPError(clsFTP::RefusedError, why); }
    void fail(const CurlFtp::Result& r) { emit q->FTPError(0, r.description()); }

    // Whether an operation may go to the server, with FTPError when not.
    bool usable(std::initializer_list<const QString*> names) {
        if (busy) {
            refuse(QStringLiteral("Another FTP operation is still running"));
            return false;
        }
        for (const QString* name : names) {
            if (RemotePath::hasLineBreak(*name)) {
                refuse(QStringLiteral("A name must not contain a line break"));
                return false;
            }
        }
        if (!conn) {
            refuse(QStringLiteral("Not connected to a server"));
            return false;
        }
        conn->setLimits(q->m_deadline, q->m_stop);
        return true;
    }

    QString absolute(const QString& name) const { return RemotePath::resolve(cwd, name); }

    bool command(const QStringList& commands, int eventNumber, const QString& eventText) {
        const CurlFtp::Result r = conn->commands(commands);
        if (!r.ok()) {
            fail(r);
            return false;
        }
        emit q->FTPEvent(eventNumber, eventText);
        return true;
    }

    // The entries of one remote folder; false (result in *r) when the server refused.
    bool fetch(const QString& folder, QList<clsDirectoryItem>* entries, CurlFtp::Result* r) {
        const bool mlsd = conn->offersMlsd();
        ListingParser::ListingReader reader(mlsd, QDateTime::currentDateTimeUtc(), q->m_maxListingBytes,
                                            q->m_maxListingEntries, q->m_userName);
        *r = conn->list(folder, mlsd, CurlFtp::Sink([&reader](const char* data, size_t size) {
                            return reader.feed(data, qsizetype(size));
                        }));
        if (r->ok() && !reader.finish())
            r->code = CURLE_WRITE_ERROR;
        if (!reader.error().isEmpty()) {
            r->error = reader.error();
            r->replyCode = 0; // the listing's fault, not the server's last words
        }
        if (!r->ok())
            return false;
        *entries = reader.entries();
        return true;
    }

    // Wait window -------------------------------------------------------------------

    void openWait(const QString& heading, qint64 size) {
        count = 0;
        total = size;
        cancelled = false;
        thrown = nullptr;
        pumpClock.start();
        // The window needs a widget application on this thread; without one the
        // transfer runs as it would with ShowDialog off.
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!q->m_showDialog || !app || app->thread() != QThread::currentThread())
            return;
        wait = new frmWait;
        wait->setHeading(heading);
        wait->show();
        QCoreApplication::processEvents();
    }

    void showCount() {
        if (wait)
            wait->setMessage(QStringLiteral("%1 bytes of %2").arg(count).arg(total));
    }

    void closeWait() {
        if (wait) {
            showCount();
            // Not close(): the window takes that for Cancel and stays.
            wait->hide();
            wait->deleteLater();
            wait = nullptr;
        }
    }

    bool cancelRequested() const { return wait && wait->cancelled(); }

    void pump() {
        if (pumpClock.elapsed() < PumpIntervalMs)
            return;
        pumpClock.restart();
        showCount();
        auto* app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread())
            QCoreApplication::processEvents();
    }

    // After each full block: the count grows and the caller hears of it.
    void blockDone(qint64 newCount) {
        count = newCount;
        emit q->TransferProgress(count, total);
    }

    // Runs a callback body from inside libcurl, where no exception may pass.
    template <typename F> bool guarded(F&& body) {
        try {
            return body();
        } catch (...) {
            thrown = std::current_exception();
            return false;
        }
    }

    // The ticker libcurl calls while a transfer waits on the network; Cancel works there
    // too, so that a stalled transfer can be given up.
    CurlFtp::Tick ticker() {
        return [this] {
            return guarded([this] {
                pump();
                cancelled = cancelled || cancelRequested();
                return !cancelled;
            });
        };
    }
};

clsFTP::clsFTP(QObject* parent) : QObject(parent), d(std::make_unique<Private>(this)) {}

clsFTP::~clsFTP() {
    // Closes the connection (the server hears QUIT) without any event.
    d->conn.reset();
    delete d->wait;
}

clsDirectoryList clsFTP::Directory() const {
    return d->directory;
}

QString clsFTP::LastServerReply() const {
    return d->conn ? d->conn->lastResponse() : d->connectError;
}

bool clsFTP::Connect() {
    if (d->busy) {
        d->refuse(QStringLiteral("Another FTP operation is still running"));
        return false;
    }
    d->conn.reset();
    d->connectError.clear();
    if (m_port < 1 || m_port > 65535) {
        d->refuse(QStringLiteral("Port %1 is out of range").arg(m_port));
        return false;
    }
    for (const QString* s : {&m_host, &m_userName, &m_password}) {
        if (RemotePath::hasLineBreak(*s)) {
            d->refuse(QStringLiteral("A name must not contain a line break"));
            return false;
        }
    }

    CurlFtp::Options o;
    o.host = m_host;
    o.port = m_port;
    o.user = m_userName;
    o.password = m_password;
    o.passive = m_passive;
    o.proxy = m_proxyServer;
    o.noProxy = m_proxyBypassList;
    o.requireTls = m_requireTls;
    o.caFile = m_caCertificates;
    o.deadline = m_deadline;
    o.stop = m_stop;
    auto conn = std::make_unique<CurlFtp>(o);
    const CurlFtp::Result r = conn->login();
    if (!r.ok()) {
        // Being offline is a state, not a fault to report: the result alone tells it.
        d->connectError = r.description();
        if (r.code == CURLE_USE_SSL_FAILED) {
            d->connectError = QStringLiteral("The server does not offer TLS: ") + r.description();
            emit FTPError(0, d->connectError);
        } else if (!r.unreachable()) {
            d->fail(r);
        }
        return false;
    }
    d->conn = std::move(conn);
    d->cwd = RemotePath::resolve(QStringLiteral("/"), d->conn->entryPath());
    emit Connected();
    emit FTPEvent(1, QStringLiteral("Connected to Server"));
    return true;
}

bool clsFTP::Disconnect() {
    if (d->busy) {
        // The handle is in use further up the stack; it goes when the transfer ends.
        d->refuse(QStringLiteral("Another FTP operation is still running"));
        return false;
    }
    d->conn.reset();
    emit Disconnected();
    emit FTPEvent(2, QStringLiteral("Disconnected from server"));
    return false;
}

qint64 clsFTP::GetRemoteFileSize(const QString& sFile) {
    if (!d->usable({&sFile}))
        return -2;
    const QString path = d->absolute(sFile);
    qint64 size = -1;
    CurlFtp::Result r = d->conn->size(path, &size);
    if (r.ok() && size < 0) {
        // A server without SIZE still lists the file with its size.
        QList<clsDirectoryItem> entries;
        const qsizetype slash = path.lastIndexOf(u'/');
        if (d->fetch(path.left(qMax<qsizetype>(slash, 1)), &entries, &r)) {
            const QString name = path.mid(slash + 1);
            for (const clsDirectoryItem& e : std::as_const(entries)) {
                if (e.Filename == name && !e.Directory)
                    size = e.FileSize;
            }
            if (size < 0) {
                emit FTPError(0, d->conn->lastResponse());
                return -1;
            }
        }
    }
    if (!r.ok()) {
        d->fail(r);
        return r.code == CURLE_REMOTE_FILE_NOT_FOUND ? -1 : -2;
    }
    emit FTPEvent(100, QStringLiteral("Got Remote File Size"));
    return size;
}

bool clsFTP::GetFileProgress(const QString& sLocal, const QString& sRemote) {
    QString local = sLocal, remote = sRemote;
    return GetFileProgress(local, remote);
}

bool clsFTP::GetFileProgress(QString& sLocal, QString& sRemote) {
    sLocal = trimBlanks(sLocal);
    sRemote = trimBlanks(sRemote);
    if (sLocal.isEmpty() || sRemote.isEmpty())
        return false;
    if (!d->usable({&sLocal, &sRemote}))
        return false;
    const qint64 size = GetRemoteFileSize(sRemote);
    if (size <= 0)
        return false;
    const auto tooLarge = [this, &sRemote] {
        d->refuse(QStringLiteral("%1 is larger than %2 bytes").arg(sRemote).arg(m_maxDownloadBytes));
    };
    if (m_maxDownloadBytes > 0 && size > m_maxDownloadBytes) {
        tooLarge();
        return false;
    }

    // Written beside the target and renamed over it only once complete, so a cancelled
    // or broken download never leaves a truncated file under the final name.
    // No fsync before the rename (as the curl command line): the sync alone took a third
    // of a loopback download's time, and the rename still never exposes a partial file.
    const QString finalName = QFileInfo(sLocal).absoluteFilePath();
    QTemporaryFile temporary(finalName + QStringLiteral(".part-XXXXXX"));
    QFile kept(finalName + QStringLiteral(".part"));
    QFile& out = m_keepPartial ? kept : temporary;
    // A part shorter than the file is what an earlier attempt brought; anything else starts
    // over. In ASCII mode line ends change on the way, so the part's length is no offset.
    const qint64 have = m_keepPartial && m_transferType != tv_ASCII ? QFileInfo(kept.fileName()).size() : 0;
    const qint64 offset = have > 0 && have < size ? have : 0;
    const bool opened = m_keepPartial
                            ? kept.open(offset > 0 ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)
                            : temporary.open();
    // Private until complete, as the temporary file is.
    if (opened && m_keepPartial && offset == 0)
        kept.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!opened)
        throw FerrolinkError(FerrolinkError::PathFileAccessError,
                             QStringLiteral("Cannot write %1: %2").arg(sLocal, out.errorString()));

    d->busy = true;
    d->openWait(QStringLiteral("Retreiving - ") + sRemote, size);
    d->count = offset;
    const qint64 fullBlocksEnd = size - size % BlockBytes;
    qint64 received = offset;
    bool writeFailed = false;
    bool overLimit = false;
    const CurlFtp::Sink sink = [&](const char* data, size_t len) {
        return d->guarded([&] {
            // Counted as it arrives too: the size announced binds libcurl only when libcurl
            // learnt it itself, not when it came from a listing.
            if (m_maxDownloadBytes > 0 && received + qint64(len) > m_maxDownloadBytes) {
                overLimit = true;
                return false;
            }
            if (out.write(data, qint64(len)) != qint64(len)) {
                writeFailed = true;
                return false;
            }
            // Walk the block boundaries this piece crosses, whatever its size.
            qint64 left = qint64(len);
            while (left > 0) {
                if (received >= fullBlocksEnd) {
                    received += left;
                    break;
                }
                if (received % BlockBytes == 0 && d->cancelRequested()) {
                    d->cancelled = true;
                    return false;
                }
                const qint64 step = qMin(left, BlockBytes - received % BlockBytes);
                received += step;
                left -= step;
                if (received % BlockBytes == 0)
                    d->blockDone(received);
            }
            d->pump();
            return true;
        });
    };
    const CurlFtp::Result r =
        d->conn->download(d->absolute(sRemote), m_transferType == tv_ASCII, offset, sink, d->ticker());
    d->busy = false;

    // In ASCII mode line ends change on the way, and with them the byte count.
    const bool shortened = m_transferType != tv_ASCII && received < size;
    if (d->thrown || writeFailed || overLimit || d->cancelled || !r.ok() || shortened) {
        // Kept for the next attempt when asked; a part past the limit is of no use to it.
        if (m_keepPartial && !overLimit && !writeFailed)
            out.close();
        else
            out.remove();
        d->closeWait();
        if (d->thrown)
            std::rethrow_exception(std::exchange(d->thrown, nullptr));
        if (writeFailed)
            throw FerrolinkError(FerrolinkError::DeviceIOError,
                                 QStringLiteral("Cannot write %1: %2").arg(sLocal, out.errorString()));
        if (overLimit) {
            tooLarge();
            return false;
        }
        if (d->cancelled)
            return true;
        if (r.ok())
            emit FTPError(0, QStringLiteral("The server sent %1 of %2 bytes").arg(received).arg(size));
        else
            d->fail(r);
        return false;
    }
    const bool flushed = out.flush();
    // The temporary file is private to its owner; the result gets the mode a file written
    // in place would have: an earlier file's own, or what the umask allows a new one.
    if (QFileInfo::exists(finalName)) {
        out.setPermissions(QFile::permissions(finalName));
    } else {
        ::fchmod(out.handle(), 0666 & ~processUmask());
    }
    out.close();
    // POSIX rename replaces an earlier file of that name in one step.
    if (!flushed ||
        std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(finalName).constData()) != 0) {
        out.remove();
        d->closeWait();
        throw FerrolinkError(FerrolinkError::PathFileAccessError,
                             QStringLiteral("Cannot write %1: %2").arg(sLocal, out.errorString()));
    }
    temporary.setAutoRemove(false); // it now carries the final name, if it was the one written
    d->count = size;
    emit TransferProgress(size, size);
    d->closeWait();
    emit GetPutSuccess();
    emit FTPEvent(101, QStringLiteral("File downloaded"));
    return true;
}

bool clsFTP::PutFileProgress(const QString& sRemote, const QString& sLocal) {
    QString remote = sRemote, local = sLocal;
    return PutFileProgress(remote, local);
}

bool clsFTP::PutFileProgress(QString& sRemote, QString& sLocal) {
    sRemote = trimBlanks(sRemote);
    sLocal = trimBlanks(sLocal);
    if (sRemote.isEmpty() || sLocal.isEmpty())
        return false;
    if (!d->usable({&sRemote, &sLocal}))
        return false;

    // The local file is opened first: a missing one must not leave an empty file on the server.
    QFile in(sLocal);
    if (!in.exists())
        throw FerrolinkError(FerrolinkError::FileNotFound, QStringLiteral("File not found: %1").arg(sLocal));
    if (!in.open(QIODevice::ReadOnly))
        throw FerrolinkError(FerrolinkError::PathFileAccessError,
                             QStringLiteral("Cannot read %1: %2").arg(sLocal, in.errorString()));
    const qint64 size = in.size();

    d->busy = true;
    d->openWait(QStringLiteral("Uploading - ") + sRemote, size);
    const qint64 fullBlocksEnd = size - size % BlockBytes;
    qint64 sent = 0;
    bool started = false, readFailed = false;
    const CurlFtp::Source source = [&](char* buffer, size_t room) -> size_t {
        qint64 handed = 0;
        const bool ok = d->guarded([&] {
            started = true;
            const qint64 want = qMin(qint64(room), size - sent);
            if (want <= 0)
                return true;
            if (in.read(buffer, want) != want) {
                readFailed = true;
                return false;
            }
            // Walk the block boundaries inside this piece; Cancel is read before each block.
            while (handed < want) {
                if (sent >= fullBlocksEnd) {
                    sent += want - handed;
                    handed = want;
                    break;
                }
                if (sent % BlockBytes == 0 && d->cancelRequested()) {
                    if (handed == 0) {
                        d->cancelled = true;
                        return false;
                    }
                    // Hand over what came before; the next call stops at this boundary.
                    in.seek(sent);
                    return true;
                }
                const qint64 step = qMin(want - handed, BlockBytes - sent % BlockBytes);
                sent += step;
                handed += step;
                // A block that ends the file is only done once the server has confirmed it.
                if (sent % BlockBytes == 0 && sent < size)
                    d->blockDone(sent);
            }
            d->pump();
            return true;
        });
        return ok ? size_t(handed) : size_t(CURL_READFUNC_ABORT);
    };
    const CurlFtp::Result r =
        d->conn->upload(d->absolute(sRemote), m_transferType == tv_ASCII, size, source, d->ticker());
    d->busy = false;
    in.close();

    if (d->thrown || readFailed || d->cancelled || !r.ok()) {
        d->closeWait();
        if (d->thrown)
            std::rethrow_exception(std::exchange(d->thrown, nullptr));
        if (readFailed)
            throw FerrolinkError(FerrolinkError::DeviceIOError,
                                 QStringLiteral("Cannot read %1: %2").arg(sLocal, in.errorString()));
        if (d->cancelled)
            return true;
        d->fail(r);
        // The server broke off while blocks were going out.
        if (started && fullBlocksEnd > 0)
            emit Cancelled();
        return false;
    }
    if (size > 0 && fullBlocksEnd == size)
        d->blockDone(size);
    d->count = size;
    emit TransferProgress(size, size);
    d->closeWait();
    emit GetPutSuccess();
    emit FTPEvent(102, QStringLiteral("File uploaded"));
    return true;
}

QString clsFTP::GetCurrDirectory() {
    if (!d->usable({}))
        return QString();
    emit FTPEvent(1001, QStringLiteral("Got current remote directory name"));
    return d->cwd;
}

bool clsFTP::SetCurrDirectory(const QString& sDir) {
    if (!d->usable({&sDir}))
        return false;
    const QString path = d->absolute(sDir);
    const CurlFtp::Result r = d->conn->commands({QStringLiteral("CWD ") + path});
    if (!r.ok()) {
        d->fail(r);
        return false;
    }
    d->cwd = path;
    emit FTPEvent(1002, QStringLiteral("set current remote directory"));
    return true;
}

bool clsFTP::DeleteFile(const QString& sRemote) {
    if (!d->usable({&sRemote}))
        return false;
    return d->command({QStringLiteral("DELE ") + d->absolute(sRemote)}, 103, QStringLiteral("remote file deleted"));
}

bool clsFTP::CreateDirectory(const QString& sDirectory) {
    if (!d->usable({&sDirectory}))
        return false;
    return d->command({QStringLiteral("MKD ") + d->absolute(sDirectory)}, 1003,
                      QStringLiteral("remote directory created"));
}

bool clsFTP::RemoveDirectory(const QString& sDirectory) {
    if (!d->usable({&sDirectory}))
        return false;
    return d->command({QStringLiteral("RMD ") + d->absolute(sDirectory)}, 1004,
                      QStringLiteral("remote directory deleted"));
}

bool clsFTP::RenameFile(const QString& sExisting, const QString& sNewName) {
    if (!d->usable({&sExisting, &sNewName}))
        return false;
    // One call: a server takes anything between RNFR and RNTO (libcurl's CWD on a new
    // connection, say) as the end of the rename.
    const CurlFtp::Result r = d->conn->sequence(
        {QStringLiteral("RNFR ") + d->absolute(sExisting), QStringLiteral("RNTO ") + d->absolute(sNewName)});
    if (!r.ok()) {
        d->fail(r);
        return false;
    }
    emit FTPEvent(104, QStringLiteral("renamed remote file"));
    return true;
}

bool clsFTP::GetDirectoryListing(const QString& sFilter) {
    d->directory = clsDirectoryList();
    if (!d->usable({&sFilter}))
        return false;

    // "pub/*.zip": the folder part says where to look, the last part what to keep.
    const qsizetype slash = sFilter.lastIndexOf(u'/');
    const QString folder = d->absolute(sFilter.left(slash + 1));
    QString pattern = sFilter.mid(slash + 1);
    if (pattern.isEmpty() || pattern == u"*.*")
        pattern = QStringLiteral("*");

    QList<clsDirectoryItem> entries;
    CurlFtp::Result r;
    if (!d->fetch(folder, &entries, &r)) {
        d->fail(r);
        return false;
    }
    for (const clsDirectoryItem& e : std::as_const(entries)) {
        if (RemotePath::wildcardMatch(pattern, e.Filename))
            d->directory.add(e);
    }
    if (d->directory.Count() == 0) {
        emit FTPError(0, QStringLiteral("No files match ") + sFilter);
        return false;
    }
    emit FTPEvent(1000, QStringLiteral("File Listing Completed"));
    return true;
}
