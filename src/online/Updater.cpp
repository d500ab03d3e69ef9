/*
 * Downloads, verifies and installs one release package. run() reads the version and package name
 * from Update.txt, then fetches the package's manifest and signature, each with a size cap. It
 * checks that the signature is valid and that the manifest names this very package and version,
 * and only then fetches the package, capped at the size the manifest states. The package is copied
 * into a private staging folder, that copy is checked against the manifest, and the staged path
 * goes to install. The default install, runInstaller, runs only as root, so without rights the
 * user is handed rightsCommand instead.
 */
#include "online/Updater.h"

#include "core/Folders.h"
#include "ferrolink/clsFTP.h"
#include "online/ReleaseSignature.h"
#include "online/UpdateCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sodium.h>
#include <unistd.h>

namespace {

// With an effective user other than root it returns at once with started false, which run()
// reports as NeedsRights; standard output and error are merged into output.
Updater::Install runInstaller(const QStringList& command) {
    Updater::Install result;
    if (geteuid() != 0)
        return result;
    result.started = true;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    // A program that does not start within 30 seconds leaves its error text as output and ok
    // false, which run() reports as InstallFailed.
    if (!process.waitForStarted(30000)) {
        result.output = process.errorString();
        return result;
    }
    process.waitForFinished(-1);
    result.output = QString::fromLocal8Bit(process.readAll());
    // ok only for a normal exit with code 0; a crashed installer gives CrashExit and counts as
    // failed.
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

// A file that cannot be opened reads as an empty array. Callers ask for one byte over their limit,
// so a file longer than the limit still shows up as longer.
QByteArray readAtMost(const QString& path, qint64 bytes) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// Whatever now lies at source (the user may have put anything there, an endless device
// among it) is copied only up to limit bytes: enough to tell a longer file from the package.
bool copyAtMost(const QString& source, const QString& target, qint64 limit) {
    QFile in(source);
    QFile out(target);
    // NewOnly makes the open fail if something already lies at target, so an existing file there
    // is never written into.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QByteArray piece(1 << 16, Qt::Uninitialized);
    while (limit > 0) {
        // Each read asks for no more than what remains of limit, so the copy never exceeds it;
        // with limit 100000 the reads ask for 65536 and then 34464 bytes.
        const qint64 got = in.read(piece.data(), qMin<qint64>(piece.size(), limit));
        if (got < 0)
            return false;
        // A source shorter than limit simply ends the copy.
        if (got == 0)
            break;
        if (out.write(piece.constData(), got) != got)
            return false;
        limit -= got;
    }
    return out.flush();
}

// Only sets the outcome and text: callers delete the files first. Every verdict other than
// Unsigned is reported as BadSignature.
void refuse(Updater::Report& report, ReleaseSignature::Verdict verdict, const QString& packageName) {
    if (verdict == ReleaseSignature::Verdict::Unsigned) {
        report.outcome = Updater::Outcome::Unsigned;
        report.text = QStringLiteral("The update %1 is not signed. It was deleted and not installed.").arg(packageName);
    } else {
        report.outcome = Updater::Outcome::BadSignature;
        report.text =
            QStringLiteral("The update %1 does not carry a valid signature. It was deleted and not installed.")
                .arg(packageName);
    }
}

} // namespace

// rightsCommand is the updater program from the program folder with no arguments, so running it as
// administrator repeats the whole download and verification.
Updater::Updater(OnlineConfig config, QString downloadFolder, QByteArray publicKey)
    : install(runInstaller), rightsCommand{Folders::program(QStringLiteral("pellora-update"))},
      m_config(std::move(config)), m_downloadFolder(std::move(downloadFolder)), m_publicKey(std::move(publicKey)) {}

QStringList Updater::installCommand(const QString& package) {
    // The path is made absolute so the command does not depend on the installer's working folder.
    return {QStringLiteral("/usr/bin/apt-get"), QStringLiteral("install"), QStringLiteral("-y"),
            QFileInfo(package).absoluteFilePath()};
}

// Inside a word each ' becomes '\'' (close the quote, an escaped quote, reopen it), so a'b becomes
// 'a'\''b'.
QString Updater::shellLine(const QStringList& command) {
    QStringList words;
    for (QString word : command)
        words << QLatin1Char('\'') + word.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
    return words.join(QLatin1Char(' '));
}

Updater::Report Updater::run() {
    Report report;
    if (!m_config.configured()) {
        report.outcome = Outcome::NotConfigured;
        report.text = QStringLiteral("The update server is not configured.");
        return report;
    }
    clsFTP ftp;
    Online::setUp(ftp, m_config);
    if (!ftp.Connect()) {
        report.outcome = Outcome::NoConnection;
        report.text = QStringLiteral("Pellora could not connect to the server.  Make sure you are connected to the "
                                     "internet and your firewall settings allow you access.");
        return report;
    }
    // The text for every failure below that sets none of its own; the outcome stays NoPackage, the
    // Report default.
    report.text = QStringLiteral("The update could not be downloaded.");
    if (!QDir().mkpath(m_downloadFolder)) {
        ftp.Disconnect();
        return report;
    }
    const QDir folder(m_downloadFolder);
    QString version;
    QString packageName;
    QString package;
    QString manifestFile;
    QString signatureFile;
    const auto discard = [&] {
        QFile::remove(package);
        QFile::remove(manifestFile);
        QFile::remove(signatureFile);
    };
    ReleaseSignature::Manifest manifest;
    try {
        ftp.SetCurrDirectory(ftp.InitDir());
        const QString versionFile = folder.filePath(QStringLiteral("Update.txt"));
        QFile::remove(versionFile); // only what the server says now names the package
        ftp.setMaxDownloadBytes(Online::MaxLineFileBytes);
        if (ftp.GetFileProgress(versionFile, QStringLiteral("Update.txt"))) {
            // Update.txt gives the version first and the package name second; a file with fewer
            // than two items leaves both unset, and the checks below reject that.
            const QStringList items = Online::firstItems(versionFile, 2);
            if (items.size() > 1) {
                version = items[0];
                packageName = items[1];
            }
        }
        // A name from the server never leaves the download folder.
        if (!Online::isVersion(version) || !Online::isPackageName(packageName)) {
            ftp.Disconnect();
            return report;
        }
        package = folder.filePath(packageName);
        manifestFile = package + QStringLiteral(".manifest");
        signatureFile = manifestFile + QStringLiteral(".sig");
        // Earlier copies of all three files go before fetching, so a fetch that fails leaves no
        // file behind rather than a stale one from an earlier run.
        discard();
        ftp.setMaxDownloadBytes(ReleaseSignature::MaxManifestBytes);
        // Results are not checked here: a missing manifest reads as empty and counts as Unsigned
        // below. The signature is capped at crypto_sign_BYTES, the size of one detached libsodium
        // signature.
        ftp.GetFileProgress(manifestFile, packageName + QStringLiteral(".manifest"));
        ftp.setMaxDownloadBytes(crypto_sign_BYTES);
        ftp.GetFileProgress(signatureFile, packageName + QStringLiteral(".manifest.sig"));

        // What is verified is what is read: the manifest's bytes are read once.
        const QByteArray manifestText = readAtMost(manifestFile, ReleaseSignature::MaxManifestBytes + 1);
        // One byte over the cap lets verify see a signature that is too long.
        const QByteArray signature = readAtMost(signatureFile, crypto_sign_BYTES + 1);
        ReleaseSignature::Verdict verdict = manifestText.isEmpty()
                                                ? ReleaseSignature::Verdict::Unsigned
                                                : ReleaseSignature::verify(manifestText, signature, m_publicKey);
        const std::optional<ReleaseSignature::Manifest> signedManifest =
            verdict == ReleaseSignature::Verdict::Valid ? ReleaseSignature::parseManifest(manifestText) : std::nullopt;
        // A valid signature of another release vouches for nothing here.
        if (verdict == ReleaseSignature::Verdict::Valid &&
            (!signedManifest || signedManifest->name != packageName || signedManifest->version != version))
            verdict = ReleaseSignature::Verdict::Invalid;
        if (verdict != ReleaseSignature::Verdict::Valid) {
            ftp.Disconnect();
            discard();
            refuse(report, verdict, packageName);
            return report;
        }
        // A signed manifest may still state a size above MaxPackageBytes, 512 MiB; that is refused
        // before a byte of the package is fetched.
        if (signedManifest->size > MaxPackageBytes) {
            ftp.Disconnect();
            discard();
            report.text = QStringLiteral("The update %1 is larger than Pellora accepts (%2 MiB). It was not installed.")
                              .arg(packageName)
                              .arg(MaxPackageBytes / (1024 * 1024));
            return report;
        }
        manifest = *signedManifest;
        // The package download cannot exceed the size the signed manifest states.
        ftp.setMaxDownloadBytes(manifest.size);
        // A path that exists but is not a regular file counts as a failed download.
        if (!ftp.GetFileProgress(package, packageName) || !QFileInfo(package).isFile()) {
            ftp.Disconnect();
            discard();
            return report;
        }
        ftp.Disconnect();
    } catch (const FerrolinkError&) {
        ftp.Disconnect();
        discard();
        return report;
    }

    // The download folder belongs to the user, who could swap the package after any check
    // made there. The copy checked and installed lies in a new folder only this process's
    // user may enter (mkdtemp makes it 0700). As root, in /tmp whatever TMPDIR says: in a
    // parent folder of the user's own, the user could move the whole folder aside.
    const QString stagingParent = geteuid() == 0 ? QStringLiteral("/tmp") : QDir::tempPath();
    // QTemporaryDir replaces XXXXXX with random characters and removes the folder, the staged copy
    // with it, when staging goes out of scope, whatever the outcome.
    QTemporaryDir staging(QDir(stagingParent).filePath(QStringLiteral("pellora-update-XXXXXX")));
    const QString staged = staging.filePath(packageName);
    QFile copy(staged);
    if (!staging.isValid() ||
        !QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        !copyAtMost(package, staged, manifest.size + 1) || !copy.open(QIODevice::ReadOnly)) {
        report.text = QStringLiteral("The update could not be prepared for installing.");
        return report;
    }
    // Only the staged copy is checked against the manifest, and that same copy is what gets
    // installed.
    if (!ReleaseSignature::matches(copy, manifest)) {
        copy.close();
        discard();
        refuse(report, ReleaseSignature::Verdict::Invalid, packageName);
        return report;
    }
    copy.close();
    // Report.package names the downloaded file, while the installer gets the staged path.
    report.package = package;

    // An unset install counts as not started and ends in NeedsRights.
    const Install done = install ? install(installCommand(staged)) : Install{};
    if (!done.started) {
        report.outcome = Outcome::NeedsRights;
        report.command = rightsCommand;
        report.text = QStringLiteral("The update was downloaded and verified. Installing it needs administrator "
                                     "rights; run this command as administrator:\n\n%1")
                          .arg(QStringLiteral("sudo ") + shellLine(report.command));
    } else if (done.ok) {
        report.outcome = Outcome::Installed;
        report.text = QStringLiteral("The update was installed. Start Pellora again to use it.");
    } else {
        report.outcome = Outcome::InstallFailed;
        // The installer's merged output is shown to the user beneath the message.
        report.text = QStringLiteral("The update was verified but could not be installed.\n\n%1").arg(done.output);
    }
    return report;
}
