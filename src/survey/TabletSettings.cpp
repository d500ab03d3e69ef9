/*
 * Reads the tablet page's preferences and provides the certificate the tablet server serves over
 * HTTPS. read() takes each value from the "Prefs" section. use() takes the certificate and key
 * files the settings name; when either is blank, it uses a pair kept per address in a private
 * folder, made through make() with the openssl program the first time. It then hands both to the
 * server, which expects them before start().
 */
#include "survey/TabletSettings.h"

#include "core/Settings.h"
#include "survey/TabletServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <sys/stat.h>

TabletSettings TabletSettings::read(const Settings& settings) {
    TabletSettings t;
    const QString prefs = QStringLiteral("Prefs");
    // Text that does not parse as an address gives a null QHostAddress.
    t.address = QHostAddress(settings.text(prefs, QStringLiteral("TabletAddress")).trimmed());
    t.port = settings.number(prefs, QStringLiteral("TabletPort"));
    t.idleMinutes = settings.number(prefs, QStringLiteral("TabletIdle"));
    // Only the value 1 turns HTTPS on; any other number leaves it off.
    t.https = settings.number(prefs, QStringLiteral("TabletHttps")) == 1;
    t.certificateFile = settings.text(prefs, QStringLiteral("TabletCertificate")).trimmed();
    t.keyFile = settings.text(prefs, QStringLiteral("TabletKey")).trimmed();
    return t;
}

namespace TabletCertificate {

namespace {

// A file that cannot be opened reads as an empty array; useCertificate judges what it gets.
QByteArray readAll(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Makes a self-signed P-256 certificate valid for 3650 days whose subjectAltName is the address,
// so a tablet opening that IP finds it named; -noenc leaves the key without a passphrase.
bool make(const QString& certificateFile, const QString& keyFile, const QHostAddress& address, QString* problem) {
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        *problem = QStringLiteral("The openssl program is needed to make the tablet page's certificate.");
        return false;
    }
    QProcess p;
    // Written readable by this user only from the start.
    p.setChildProcessModifier([] { ::umask(077); });
    p.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                      QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                      QStringLiteral("-noenc"), QStringLiteral("-days"), QStringLiteral("3650"),
                      QStringLiteral("-subj"), QStringLiteral("/CN=Pellora tablet page"), QStringLiteral("-addext"),
                      QStringLiteral("subjectAltName=IP:") + address.toString(), QStringLiteral("-keyout"), keyFile,
                      QStringLiteral("-out"), certificateFile});
    // Waiting ends after 30 seconds; a timeout, a crash or a nonzero exit each count as failure,
    // reported with openssl's error output.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *problem = QStringLiteral("The tablet page's certificate could not be made: %1")
                       .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return false;
    }
    // The key ends up readable and writable by the owner only, whatever mode openssl gave it.
    QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

bool use(TabletServer& server, const TabletSettings& settings, const QString& folder, QString* problem) {
    QString certificate = settings.certificateFile;
    QString key = settings.keyFile;
    // The named files are used as they are only when both are given.
    if (certificate.isEmpty() || key.isEmpty()) {
        const QDir dir(folder);
        if (!QDir().mkpath(folder)) {
            *problem = QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder));
            return false;
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // One per address: a certificate names the address the tablet opens.
        const QString stem = QStringLiteral("tablet-") + settings.address.toString().replace(u':', u'_');
        certificate = dir.filePath(stem + QStringLiteral(".crt"));
        key = dir.filePath(stem + QStringLiteral(".key"));
        // An existing pair is reused; a new one is made when either file is missing.
        if ((!QFile::exists(certificate) || !QFile::exists(key)) && !make(certificate, key, settings.address, problem))
            return false;
    }
    if (!server.useCertificate(readAll(certificate), readAll(key))) {
        *problem = server.errorString();
        return false;
    }
    return true;
}

} // namespace TabletCertificate
