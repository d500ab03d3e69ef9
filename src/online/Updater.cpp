#include "online/Updater.h"

#include "core/Files.h"
#include "ferrolink/clsFTP.h"
#include "online/ReleaseSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace {

Updater::Install runInstaller(const QStringList& command) {
    Updater::Install result;
    if (geteuid() != 0)
        return result;
    result.started = true;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted(30000)) {
        result.output = process.errorString();
        return result;
    }
    process.waitForFinished(-1);
    result.output = QString::fromLocal8Bit(process.readAll());
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

} // namespace

Updater::Updater(OnlineConfig config, QString downloadFolder, QByteArray publicKey)
    : install(runInstaller), m_config(std::move(config)), m_downloadFolder(std::move(downloadFolder)),
      m_publicKey(std::move(publicKey)) {}

QStringList Updater::installCommand(const QString& package) {
    return {QStringLiteral("/usr/bin/apt-get"), QStringLiteral("install"), QStringLiteral("-y"),
            QFileInfo(package).absoluteFilePath()};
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
    report.text = QStringLiteral("The update could not be downloaded.");
    if (!QDir().mkpath(m_downloadFolder)) {
        ftp.Disconnect();
        return report;
    }
    const QDir folder(m_downloadFolder);
    QString packageName;
    try {
        ftp.SetCurrDirectory(ftp.InitDir());
        const QString versionFile = folder.filePath(QStringLiteral("Update.txt"));
        QFile::remove(versionFile); // only what the server says now names the package
        if (ftp.GetFileProgress(versionFile, QStringLiteral("Update.txt"))) {
            const QStringList items = Online::firstItems(versionFile, 2);
            if (items.size() > 1)
                packageName = items[1];
        }
        // A name from the server never leaves the download folder.
        if (packageName.isEmpty() || !Files::isPlainName(packageName) || packageName.startsWith(QLatin1Char('.'))) {
            ftp.Disconnect();
            return report;
        }
        const QString package = folder.filePath(packageName);
        const QString signature = package + QStringLiteral(".sig");
        QFile::remove(package);
        QFile::remove(signature);
        if (!ftp.GetFileProgress(package, packageName) || !QFileInfo(package).isFile()) {
            ftp.Disconnect();
            QFile::remove(package);
            return report;
        }
        ftp.GetFileProgress(signature, packageName + QStringLiteral(".sig"));
        ftp.Disconnect();

        const ReleaseSignature::Verdict verdict = ReleaseSignature::verify(package, signature, m_publicKey);
        if (verdict != ReleaseSignature::Verdict::Valid) {
            QFile::remove(package);
            QFile::remove(signature);
            if (verdict == ReleaseSignature::Verdict::Unsigned) {
                report.outcome = Outcome::Unsigned;
                report.text =
                    QStringLiteral("The update %1 is not signed. It was deleted and not installed.").arg(packageName);
            } else {
                report.outcome = Outcome::BadSignature;
                report.text = QStringLiteral("The update %1 does not carry a valid signature. It was deleted and not "
                                             "installed.")
                                  .arg(packageName);
            }
            return report;
        }
        report.package = package;
        report.command = installCommand(package);
    } catch (const FerrolinkError&) {
        ftp.Disconnect();
        return report;
    }

    const Install done = install ? install(report.command) : Install{};
    if (!done.started) {
        report.outcome = Outcome::NeedsRights;
        report.text = QStringLiteral("The update was downloaded and verified. Installing it needs administrator "
                                     "rights; run this command as administrator:\n\n%1")
                          .arg(QStringLiteral("sudo ") + report.command.join(QLatin1Char(' ')));
    } else if (done.ok) {
        report.outcome = Outcome::Installed;
        report.text = QStringLiteral("The update was installed. Start Pellora again to use it.");
    } else {
        report.outcome = Outcome::InstallFailed;
        report.text = QStringLiteral("The update was verified but could not be installed.\n\n%1").arg(done.output);
    }
    return report;
}
