#include "OnlineFixture.h"
#include "online/ReleaseSignature.h"
#include "online/Updater.h"

#include <QProcess>
#include <QTest>
#include <sodium.h>

namespace {

struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};

KeyPair newKeyPair() {
    KeyPair k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                        reinterpret_cast<unsigned char*>(k.secretKey.data()));
    return k;
}

QByteArray sign(const QByteArray& content, const QByteArray& secretKey) {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(content.constData()),
                         static_cast<unsigned long long>(content.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return signature;
}

const QString kPackage = QStringLiteral("pellora_2.0_amd64.deb");

} // namespace

class TestUpdater : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void onlyASignedPackageIsInstalled_data();
    void onlyASignedPackageIsInstalled();
    void withoutRightsTheCommandIsShown();
    void aPackageNameCannotLeaveTheDownloadFolder_data();
    void aPackageNameCannotLeaveTheDownloadFolder();
    void theSigningScriptMakesSignaturesTheProgramAccepts();
};

void TestUpdater::onlyASignedPackageIsInstalled_data() {
    QTest::addColumn<QString>("signature"); // how the server's .sig was made
    QTest::addColumn<Updater::Outcome>("outcome");
    QTest::newRow("signed") << "good" << Updater::Outcome::Installed;
    QTest::newRow("tampered after signing") << "tampered" << Updater::Outcome::BadSignature;
    QTest::newRow("signed with another key") << "otherKey" << Updater::Outcome::BadSignature;
    QTest::newRow("unsigned") << "none" << Updater::Outcome::Unsigned;
    QTest::newRow("signature cut short") << "short" << Updater::Outcome::Unsigned;
}

void TestUpdater::onlyASignedPackageIsInstalled() {
    QFETCH(QString, signature);
    QFETCH(Updater::Outcome, outcome);
    OnlineFixture online;
    QVERIFY(online.start());
    const KeyPair key = newKeyPair();
    const QByteArray package = QByteArray("release package ").repeated(5000);
    online.put(QStringLiteral("Update.txt"), QStringLiteral("2.0,%1\n").arg(kPackage).toUtf8());
    if (signature == QLatin1String("tampered")) {
        QByteArray changed = package;
        changed[100] = 'X';
        online.put(kPackage, changed);
    } else {
        online.put(kPackage, package);
    }
    if (signature == QLatin1String("good") || signature == QLatin1String("tampered"))
        online.put(kPackage + QStringLiteral(".sig"), sign(package, key.secretKey));
    else if (signature == QLatin1String("otherKey"))
        online.put(kPackage + QStringLiteral(".sig"), sign(package, newKeyPair().secretKey));
    else if (signature == QLatin1String("short"))
        online.put(kPackage + QStringLiteral(".sig"), sign(package, key.secretKey).left(40));

    Updater updater(online.config(), online.downloads.path(), key.publicKey);
    QList<QStringList> installed;
    QByteArray installedContent;
    updater.install = [&](const QStringList& command) {
        installed << command;
        QFile f(command.last());
        if (f.open(QIODevice::ReadOnly))
            installedContent = f.readAll();
        return Updater::Install{true, true, QString()};
    };
    const Updater::Report report = updater.run();
    QCOMPARE(report.outcome, outcome);
    const QString local = online.downloaded(kPackage);
    if (outcome == Updater::Outcome::Installed) {
        QCOMPARE(installed.size(), 1);
        QCOMPARE(installed.first(), Updater::installCommand(local));
        QCOMPARE(installedContent, package);
    } else {
        // Nothing unverified reaches the installer or stays on the disk.
        QVERIFY(installed.isEmpty());
        QVERIFY(!QFile::exists(local));
        QVERIFY(!QFile::exists(local + QStringLiteral(".sig")));
        QVERIFY2(report.text.contains(kPackage) && report.text.contains(QStringLiteral("not installed")),
                 qPrintable(report.text));
    }
}

void TestUpdater::withoutRightsTheCommandIsShown() {
    OnlineFixture online;
    QVERIFY(online.start());
    const KeyPair key = newKeyPair();
    online.put(QStringLiteral("Update.txt"), QStringLiteral("2.0,%1\n").arg(kPackage).toUtf8());
    online.put(kPackage, "package");
    online.put(kPackage + QStringLiteral(".sig"), sign("package", key.secretKey));
    Updater updater(online.config(), online.downloads.path(), key.publicKey);
    updater.install = [](const QStringList&) { return Updater::Install{}; };
    const Updater::Report report = updater.run();
    QCOMPARE(report.outcome, Updater::Outcome::NeedsRights);
    QVERIFY(QFile::exists(report.package));
    QVERIFY2(report.text.contains(QStringLiteral("sudo /usr/bin/apt-get install -y ") + online.downloaded(kPackage)),
             qPrintable(report.text));
}

void TestUpdater::aPackageNameCannotLeaveTheDownloadFolder_data() {
    QTest::addColumn<QString>("named");
    QTest::newRow("parent folder") << "../evil.deb";
    QTest::newRow("absolute") << "/tmp/evil.deb";
    QTest::newRow("hidden") << ".evil.deb";
    QTest::newRow("none") << "";
}

void TestUpdater::aPackageNameCannotLeaveTheDownloadFolder() {
    QFETCH(QString, named);
    OnlineFixture online;
    QVERIFY(online.start());
    online.put(QStringLiteral("Update.txt"), QStringLiteral("2.0,%1\n").arg(named).toUtf8());
    Updater updater(online.config(), online.downloads.path(), newKeyPair().publicKey);
    bool installed = false;
    updater.install = [&](const QStringList&) {
        installed = true;
        return Updater::Install{true, true, QString()};
    };
    QCOMPARE(updater.run().outcome, Updater::Outcome::NoPackage);
    QVERIFY(!installed);
    QCOMPARE(QDir(online.downloads.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Update.txt"});
}

// A release signed by scripts/sign-release with an OpenSSL key verifies under that key's
// public half, taken the way release-key.pub is made.
void TestUpdater::theSigningScriptMakesSignaturesTheProgramAccepts() {
    QCOMPARE(ReleaseSignature::builtInPublicKey().size(), crypto_sign_PUBLICKEYBYTES);
    QTemporaryDir keys;
    QTemporaryDir work;
    const QString secret = QDir(keys.path()).filePath(QStringLiteral("secret.pem"));
    QCOMPARE(QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                                           QStringLiteral("ed25519"), QStringLiteral("-out"), secret}),
             0);
    QProcess pub;
    pub.start(QStringLiteral("openssl"),
              {QStringLiteral("pkey"), QStringLiteral("-in"), secret, QStringLiteral("-pubout"),
               QStringLiteral("-outform"), QStringLiteral("DER")});
    QVERIFY(pub.waitForFinished(30000));
    const QByteArray publicKey = pub.readAllStandardOutput().right(crypto_sign_PUBLICKEYBYTES);
    const QString package = QDir(work.path()).filePath(kPackage);
    {
        QFile f(package);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300000, 'p'));
    }
    QCOMPARE(QProcess::execute(
                 QDir(qEnvironmentVariable("PELLORA_SOURCE_DIR")).filePath(QStringLiteral("scripts/sign-release")),
                 {secret, package}),
             0);
    const QString sig = package + QStringLiteral(".sig");
    QCOMPARE(ReleaseSignature::verify(package, sig, publicKey), ReleaseSignature::Verdict::Valid);
    QCOMPARE(ReleaseSignature::verify(package, sig, ReleaseSignature::builtInPublicKey()),
             ReleaseSignature::Verdict::Invalid);
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
