/*
 * Tests the Updater, which acts on the release offered in Update.txt. It fetches that package's
 * manifest (name, version, size, sha256) and the manifest's signature, checks them against a
 * public key, downloads the package, and passes a private copy to its install hook. Each test
 * makes fresh libsodium keys, publishes a release on an OnlineFixture server with publish, alters
 * one piece of it, and then checks the Report and what is left in the download folder.
 * InstallerSpy replaces Updater::install to record the command and read the file it names. Other
 * tests cover shellLine quoting through /bin/sh, refused package names, the package size limit and
 * the scripts/sign-release tool.
 */
#include "OnlineFixture.h"
#include "core/Files.h"
#include "online/ReleaseSignature.h"
#include "online/Updater.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTest>
#include <sodium.h>

namespace {

// Raw key bytes, sized by the libsodium constants.
struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};

// Each call makes a new random key, so two calls never give the same key. The "otherKey" row
// depends on this.
KeyPair newKeyPair() {
    KeyPair k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                        reinterpret_cast<unsigned char*>(k.secretKey.data()));
    return k;
}

// Makes a detached Ed25519 signature of crypto_sign_BYTES (64) bytes. The length output is passed
// as nullptr because the size is fixed.
QByteArray sign(const QByteArray& content, const QByteArray& secretKey) {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(content.constData()),
                         static_cast<unsigned long long>(content.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return signature;
}

const QString kPackage = QStringLiteral("pellora_2.0_amd64.deb");

// Four lines in a fixed order: size in decimal and sha256 as lowercase hex. The "extraLine" row
// shows that any other form is rejected even when signed.
QByteArray manifestOf(const QString& name, const QString& version, const QByteArray& package) {
    return QStringLiteral("name=%1\nversion=%2\nsize=%3\nsha256=%4\n")
        .arg(name, version)
        .arg(package.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex()))
        .toUtf8();
}

// A release on the fixture's server as scripts/sign-release leaves it, offered by Update.txt.
void publish(const OnlineFixture& online, const KeyPair& key, const QByteArray& package) {
    const QByteArray manifest = manifestOf(kPackage, QStringLiteral("2.0"), package);
    online.put(QStringLiteral("Update.txt"), QStringLiteral("2.0,%1\n").arg(kPackage).toUtf8());
    online.put(kPackage, package);
    online.put(kPackage + QStringLiteral(".manifest"), manifest);
    online.put(kPackage + QStringLiteral(".manifest.sig"), sign(manifest, key.secretKey));
}

// What the installer was handed: the command and the content of the file it names, read
// when the installer runs.
struct InstallerSpy {
    QList<QStringList> commands;
    QByteArray content;
    // Runs after the command is recorded but before the named file is read, so a test can change
    // the disk at the moment of installing.
    std::function<void()> beforeReading;
    void attach(Updater& updater) {
        updater.install = [this](const QStringList& command) {
            commands << command;
            if (beforeReading)
                beforeReading();
            // The last word of the command is the path of the package to install.
            QFile f(command.last());
            if (f.open(QIODevice::ReadOnly))
                content = f.readAll();
            // The Updater treats this result as a finished install, as the Installed rows show.
            return Updater::Install{true, true, QString()};
        };
    }
};

} // namespace

class TestUpdater : public QObject {
    Q_OBJECT
private slots:
    // sodium_init must succeed before any key is made or any signature is checked.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void onlyASignedPackageIsInstalled_data();
    void onlyASignedPackageIsInstalled();
    void theCopyVerifiedIsTheCopyInstalled();
    void withoutRightsTheCommandIsShown();
    void theShownCommandKeepsEveryWordWhole_data();
    void theShownCommandKeepsEveryWordWhole();
    void aPackageNameCannotLeaveTheDownloadFolder_data();
    void aPackageNameCannotLeaveTheDownloadFolder();
    void aPackageOverTheLimitIsNotFetched();
    void theSigningScriptMakesSignaturesTheProgramAccepts();
};

// Each row names how the published release is altered before the Updater runs.
void TestUpdater::onlyASignedPackageIsInstalled_data() {
    QTest::addColumn<QString>("signature"); // how the server's manifest and its .sig were made
    QTest::addColumn<Updater::Outcome>("outcome");
    QTest::newRow("signed") << "good" << Updater::Outcome::Installed;
    QTest::newRow("tampered after signing") << "tampered" << Updater::Outcome::BadSignature;
    QTest::newRow("signed with another key") << "otherKey" << Updater::Outcome::BadSignature;
    QTest::newRow("unsigned") << "none" << Updater::Outcome::Unsigned;
    // A signature cut to 40 of its 64 bytes counts as missing, not as a bad signature.
    QTest::newRow("signature cut short") << "short" << Updater::Outcome::Unsigned;
    QTest::newRow("no manifest") << "noManifest" << Updater::Outcome::Unsigned;
    // A signed release offered under another name or as another release is not this one.
    QTest::newRow("manifest of another version") << "otherVersion" << Updater::Outcome::BadSignature;
    QTest::newRow("manifest of another package") << "otherName" << Updater::Outcome::BadSignature;
    QTest::newRow("manifest of another form") << "extraLine" << Updater::Outcome::BadSignature;
    // The signed size caps the download: a longer package never arrives.
    QTest::newRow("package longer than signed") << "longer" << Updater::Outcome::NoPackage;
}

void TestUpdater::onlyASignedPackageIsInstalled() {
    QFETCH(QString, signature);
    QFETCH(Updater::Outcome, outcome);
    OnlineFixture online;
    QVERIFY(online.start());
    const KeyPair key = newKeyPair();
    // 16 bytes repeated 5000 times makes an 80000-byte package.
    const QByteArray package = QByteArray("release package ").repeated(5000);
    publish(online, key, package);
    const QString manifestName = kPackage + QStringLiteral(".manifest");
    const QString sigName = manifestName + QStringLiteral(".sig");
    // Replaces the manifest and signs it correctly with the right key, so only the manifest's
    // content is wrong.
    const auto resign = [&](const QByteArray& manifest) {
        online.put(manifestName, manifest);
        online.put(sigName, sign(manifest, key.secretKey));
    };
    const QByteArray manifest = manifestOf(kPackage, QStringLiteral("2.0"), package);
    // Each branch changes exactly one piece of the release that publish left.
    if (signature == QLatin1String("tampered")) {
        QByteArray changed = package;
        // The package is changed after the manifest was made, so its hash no longer matches the
        // signed one.
        changed[100] = 'X';
        online.put(kPackage, changed);
    } else if (signature == QLatin1String("otherKey")) {
        online.put(sigName, sign(manifest, newKeyPair().secretKey));
    } else if (signature == QLatin1String("none")) {
        QFile::remove(online.serverFile(sigName));
    } else if (signature == QLatin1String("short")) {
        online.put(sigName, sign(manifest, key.secretKey).left(40));
    } else if (signature == QLatin1String("noManifest")) {
        QFile::remove(online.serverFile(manifestName));
    } else if (signature == QLatin1String("otherVersion")) {
        resign(manifestOf(kPackage, QStringLiteral("1.9"), package));
    } else if (signature == QLatin1String("otherName")) {
        resign(manifestOf(QStringLiteral("other_2.0_amd64.deb"), QStringLiteral("2.0"), package));
    } else if (signature == QLatin1String("extraLine")) {
        resign(manifest + "note=x\n");
    } else if (signature == QLatin1String("longer")) {
        // Four bytes beyond the signed size: the download is cut off at that size, so the row ends
        // in NoPackage.
        online.put(kPackage, package + "more");
    }

    Updater updater(online.config(), online.downloads.path(), key.publicKey);
    InstallerSpy installer;
    installer.attach(updater);
    // run works synchronously and returns the finished Report.
    const Updater::Report report = updater.run();
    QCOMPARE(report.outcome, outcome);
    const QString local = online.downloaded(kPackage);
    if (outcome == Updater::Outcome::Installed) {
        QCOMPARE(installer.commands.size(), 1);
        const QString installed = installer.commands.first().last();
        // The command must be exactly the one installCommand builds for that path.
        QCOMPARE(installer.commands.first(), Updater::installCommand(installed));
        QCOMPARE(installer.content, package);
        // Installed from a folder of the updater's own, gone afterwards.
        QVERIFY(!installed.startsWith(online.downloads.path()));
        QVERIFY(!QFileInfo::exists(installed));
    } else {
        // Nothing unverified reaches the installer or stays on the disk.
        QVERIFY(installer.commands.isEmpty());
        QVERIFY(!QFile::exists(local));
        QVERIFY(!QFile::exists(local + QStringLiteral(".manifest")));
        QVERIFY(!QFile::exists(local + QStringLiteral(".manifest.sig")));
        // NoPackage is excluded here; every other refusal must name the package and say it was
        // "not installed".
        if (outcome != Updater::Outcome::NoPackage)
            QVERIFY2(report.text.contains(kPackage) && report.text.contains(QStringLiteral("not installed")),
                     qPrintable(report.text));
    }
}

// The download folder is the user's: a package swapped there after the check is not what the
// installer gets, and the folder it gets it from is closed to everybody else.
void TestUpdater::theCopyVerifiedIsTheCopyInstalled() {
    OnlineFixture online;
    QVERIFY(online.start());
    const KeyPair key = newKeyPair();
    const QByteArray package = QByteArray("verified ").repeated(3000);
    publish(online, key, package);
    Updater updater(online.config(), online.downloads.path(), key.publicKey);
    InstallerSpy installer;
    QFile::Permissions folderPermissions;
    // Overwrites the user's downloaded copy while the installer is about to read. It also records
    // the permissions of the folder the installer was given.
    installer.beforeReading = [&] {
        QFile swapped(online.downloaded(kPackage));
        QVERIFY(swapped.open(QIODevice::WriteOnly | QIODevice::Truncate));
        swapped.write("unverified");
        folderPermissions = QFileInfo(QFileInfo(installer.commands.last().last()).path()).permissions();
    };
    installer.attach(updater);
    QCOMPARE(updater.run().outcome, Updater::Outcome::Installed);
    // The installer still reads the verified bytes, not the swapped ones.
    QCOMPARE(installer.content, package);
    // Owner-only read, write and execute. No group or other bits may be set.
    QCOMPARE(folderPermissions, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                    QFile::WriteUser | QFile::ExeUser);
}

void TestUpdater::withoutRightsTheCommandIsShown() {
    OnlineFixture online;
    QVERIFY(online.start());
    const KeyPair key = newKeyPair();
    publish(online, key, "package");
    Updater updater(online.config(), online.downloads.path(), key.publicKey);
    // A default Install result stands for an install that lacked rights, which gives NeedsRights.
    updater.install = [](const QStringList&) { return Updater::Install{}; };
    updater.rightsCommand = {QStringLiteral("/opt/pellora/pellora-update"), QStringLiteral("/opt/pellora")};
    const Updater::Report report = updater.run();
    QCOMPARE(report.outcome, Updater::Outcome::NeedsRights);
    // The verified package stays on disk for the user.
    QVERIFY(QFile::exists(report.package));
    // The administrator's command fetches and verifies again; it never names the user's copy.
    QCOMPARE(report.command, updater.rightsCommand);
    // The report ends with the rights command, each word in single quotes after sudo.
    QVERIFY2(report.text.endsWith(QStringLiteral("sudo '/opt/pellora/pellora-update' '/opt/pellora'")),
             qPrintable(report.text));
    QVERIFY(!report.text.contains(online.downloads.path()));
}

// Words with shell syntax, quotes, separators, spaces, a newline and an empty word, all of which
// must survive quoting.
void TestUpdater::theShownCommandKeepsEveryWordWhole_data() {
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << QStringList{"/usr/bin/pellora-update", "/opt/pellora"};
    QTest::newRow("command substitution") << QStringList{"p.deb$(sudo sh -c 'id>PWNED')", "`id`"};
    QTest::newRow("quotes and separators") << QStringList{"it's", "a;b|c&d", "x\"y", "two words", "line\nbreak"};
    QTest::newRow("empty word") << QStringList{"a", "", "b"};
}

// Pasted into a shell, the line gives back exactly the words, and runs nothing of theirs.
void TestUpdater::theShownCommandKeepsEveryWordWhole() {
    QFETCH(QStringList, words);
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"),
             {QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + Updater::shellLine(words)});
    QVERIFY(sh.waitForFinished(30000));
    QCOMPARE(sh.exitCode(), 0);
    QByteArray out = sh.readAllStandardOutput();
    QVERIFY(out.endsWith('\0'));
    // Only the final NUL is dropped, so splitting "a\0\0b" still yields the empty middle word.
    out.chop(1);
    QStringList got;
    for (const QByteArray& word : out.split('\0'))
        got << QString::fromUtf8(word);
    QCOMPARE(got, words);
}

// Names that point outside the folder, are hidden, are empty, carry shell syntax, or start like an
// option. The last row has a plain name but a version containing a blank.
void TestUpdater::aPackageNameCannotLeaveTheDownloadFolder_data() {
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("version");
    QTest::newRow("parent folder") << "../evil.deb"
                                   << "2.0";
    QTest::newRow("absolute") << "/tmp/evil.deb"
                              << "2.0";
    QTest::newRow("hidden") << ".evil.deb"
                            << "2.0";
    QTest::newRow("none") << ""
                          << "2.0";
    QTest::newRow("shell words") << "p.deb$(sudo sh -c 'id>PWNED')"
                                 << "2.0";
    QTest::newRow("option") << "-oAPT::x.deb"
                            << "2.0";
    QTest::newRow("version of another form") << kPackage << "2.0 final";
}

void TestUpdater::aPackageNameCannotLeaveTheDownloadFolder() {
    QFETCH(QString, named);
    QFETCH(QString, version);
    OnlineFixture online;
    QVERIFY(online.start());
    const KeyPair key = newKeyPair();
    // Even a name signed as it stands is refused before anything is fetched.
    const QByteArray manifest = manifestOf(named, version, "package");
    // Only names Files::isPlainName accepts, and that are not empty, can be stored on the server.
    // Those get a fully signed release.
    if (Files::isPlainName(named) && !named.isEmpty()) {
        online.put(named, "package");
        online.put(named + QStringLiteral(".manifest"), manifest);
        online.put(named + QStringLiteral(".manifest.sig"), sign(manifest, key.secretKey));
    }
    // Update.txt offers the version and name exactly as the row gives them.
    online.put(QStringLiteral("Update.txt"), QStringLiteral("%1,%2\n").arg(version, named).toUtf8());
    Updater updater(online.config(), online.downloads.path(), key.publicKey);
    bool installed = false;
    updater.install = [&](const QStringList&) {
        installed = true;
        return Updater::Install{true, true, QString()};
    };
    QCOMPARE(updater.run().outcome, Updater::Outcome::NoPackage);
    QVERIFY(!installed);
    // Only Update.txt may be in the download folder, hidden files included, so nothing else was
    // written.
    QCOMPARE(QDir(online.downloads.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Update.txt"});
}

// A signed manifest beyond the limit stops the update before the package is fetched.
void TestUpdater::aPackageOverTheLimitIsNotFetched() {
    OnlineFixture online;
    QVERIFY(online.start());
    const KeyPair key = newKeyPair();
    publish(online, key, "package");
    // A manifest one byte over MaxPackageBytes with a placeholder hash, properly signed, so only
    // its size can stop the update.
    const QByteArray manifest = QStringLiteral("name=%1\nversion=2.0\nsize=%2\nsha256=%3\n")
                                    .arg(kPackage)
                                    .arg(Updater::MaxPackageBytes + 1)
                                    .arg(QString(64, QLatin1Char('a')))
                                    .toUtf8();
    online.put(kPackage + QStringLiteral(".manifest"), manifest);
    online.put(kPackage + QStringLiteral(".manifest.sig"), sign(manifest, key.secretKey));
    Updater updater(online.config(), online.downloads.path(), key.publicKey);
    InstallerSpy installer;
    installer.attach(updater);
    const Updater::Report report = updater.run();
    QCOMPARE(report.outcome, Updater::Outcome::NoPackage);
    // The refusal text must mention that the package is larger.
    QVERIFY2(report.text.contains(QStringLiteral("larger")), qPrintable(report.text));
    QVERIFY(installer.commands.isEmpty());
    QVERIFY(!QFile::exists(online.downloaded(kPackage)));
}

// A release signed by scripts/sign-release with an OpenSSL key installs under that key's
// public half, taken the way release-key.pub is made, and under no other.
void TestUpdater::theSigningScriptMakesSignaturesTheProgramAccepts() {
    // The built-in public key has the raw Ed25519 length of 32 bytes.
    QCOMPARE(ReleaseSignature::builtInPublicKey().size(), crypto_sign_PUBLICKEYBYTES);
    QTemporaryDir keys;
    OnlineFixture online;
    QVERIFY(online.start());
    const QString secret = QDir(keys.path()).filePath(QStringLiteral("secret.pem"));
    // openssl writes a new Ed25519 secret key in PEM form.
    QCOMPARE(QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                                           QStringLiteral("ed25519"), QStringLiteral("-out"), secret}),
             0);
    QProcess pub;
    pub.start(QStringLiteral("openssl"),
              {QStringLiteral("pkey"), QStringLiteral("-in"), secret, QStringLiteral("-pubout"),
               QStringLiteral("-outform"), QStringLiteral("DER")});
    QVERIFY(pub.waitForFinished(30000));
    // An Ed25519 public key in DER form ends with its 32 raw key bytes, so the rightmost 32 are
    // taken.
    const QByteArray publicKey = pub.readAllStandardOutput().right(crypto_sign_PUBLICKEYBYTES);
    const QByteArray content(300000, 'p');
    online.put(kPackage, content);
    const QString script =
        QDir(qEnvironmentVariable("PELLORA_SOURCE_DIR")).filePath(QStringLiteral("scripts/sign-release"));
    // The release number comes second; a call without it signs nothing.
    QCOMPARE(QProcess::execute(script, {secret, online.serverFile(kPackage)}), 2);
    QVERIFY(!QFile::exists(online.serverFile(kPackage + QStringLiteral(".manifest"))));
    QCOMPARE(QProcess::execute(script, {secret, QStringLiteral("2.0"), online.serverFile(kPackage)}), 0);
    online.put(QStringLiteral("Update.txt"), QStringLiteral("2.0,%1\n").arg(kPackage).toUtf8());

    // Older updaters check the whole package's signature.
    QFile sig(online.serverFile(kPackage + QStringLiteral(".sig")));
    QVERIFY(sig.open(QIODevice::ReadOnly));
    // The script also writes a .sig of the whole package, which must verify under the generated
    // key.
    QCOMPARE(ReleaseSignature::verify(content, sig.readAll(), publicKey), ReleaseSignature::Verdict::Valid);

    // The built-in key must reject this release, and the generated key must install it.
    for (const QByteArray& key : {ReleaseSignature::builtInPublicKey(), publicKey}) {
        Updater updater(online.config(), online.downloads.path(), key);
        InstallerSpy installer;
        installer.attach(updater);
        const Updater::Outcome outcome = updater.run().outcome;
        QCOMPARE(outcome, key == publicKey ? Updater::Outcome::Installed : Updater::Outcome::BadSignature);
        // A rejected release never reaches the installer, so nothing was read.
        QCOMPARE(installer.content, key == publicKey ? content : QByteArray());
    }
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
