/*
 * Turns a document file into a PDF with LibreOffice in one of two ways: through a Python helper
 * that keeps one office running and answers each request with one JSON line on its standard
 * output, or by running the office once with --convert-to. Both use a LibreOffice profile folder
 * locked for this converter, in which the office's version is recorded before the first start.
 * toPdf() prefers the helper when keepWarm is on, starts it at most twice per document, and falls
 * back to the one-shot run when no helper can be used; m_noBridge then keeps it from trying again.
 * stop() ends the helper and also runs from the destructor.
 */
#include "reports/OfficeConverter.h"

#include "core/AppError.h"
#include "core/Files.h"
#include "core/Folders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

AppError failed(const QString& text) {
    return AppError(ErrorNumber::DocumentFailed, text);
}

// The listening office went away in the middle of a document.
struct OfficeGone {
    // The helper's remaining output, added to the message when the retry fails too.
    QString words;
};

// The helper script is built into the resources; an empty result makes startListener give up on
// the helper.
QString helperScript() {
    QFile file(QStringLiteral(":/reports/office_helper.py"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Waits for done() while the screens keep painting (the user's clicks wait); false when the
// time ran out first.
template <typename Done> bool waitFor(QProcess& process, int timeoutMs, Done done) {
    // Each round runs a short event loop that quits on new output, process end, a process error or
    // a timer of at most 250 ms, then tests done() again, so the condition and the deadline are
    // checked at least four times a second.
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        // Tested once more after the connections are made, so a condition already met does not
        // wait for the timer.
        if (done())
            break;
        timer.start(int(std::min<qint64>(deadline.remainingTime(), 250)));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

// The modifier runs in the child before it starts its program and asks the kernel to send it
// SIGTERM when its parent dies.
void dieWithParent(QProcess& process) {
#ifdef Q_OS_LINUX
    // The office must not outlive the program holding its profile, whatever ends the program.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#else
    Q_UNUSED(process);
#endif
}

// Standard error first, then standard output, taken from the process buffers for error messages.
QString lastWords(QProcess& process) {
    return QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput()).trimmed();
}

} // namespace

OfficeConverter::OfficeConverter() : OfficeConverter(Options{}) {}

// A given office option is used as it stands when it names an executable file, and is otherwise
// looked up on the PATH by name; with none, soffice and then libreoffice are looked for. m_office
// stays empty when nothing is found, which requireOffice turns into OfficeMissing.
OfficeConverter::OfficeConverter(Options options) : m_options(std::move(options)) {
    if (!m_options.office.isEmpty()) {
        const QFileInfo given(m_options.office);
        m_office = given.isFile() && given.isExecutable() ? given.absoluteFilePath()
                                                          : QStandardPaths::findExecutable(m_options.office);
    } else {
        m_office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (m_office.isEmpty())
            m_office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    }
    if (m_options.python.isEmpty()) {
        // The distribution's own Python carries LibreOffice's bridge; one first on the PATH may not.
        m_options.python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        if (m_options.python.isEmpty())
            m_options.python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    }
}

OfficeConverter::~OfficeConverter() {
    stop();
}

QString OfficeConverter::officeProgram() const {
    return m_office;
}

bool OfficeConverter::isListening() const {
    // True only after the helper reported ready and while its process still runs.
    return m_helper && m_ready && m_helper->state() == QProcess::Running;
}

void OfficeConverter::requireOffice() const {
    if (m_office.isEmpty())
        throw AppError(ErrorNumber::OfficeMissing,
                       QStringLiteral("LibreOffice is not installed on this computer, so documents cannot be printed "
                                      "or shown. Install LibreOffice Writer (the package libreoffice-writer-nogui "
                                      "will do) and try again."));
}

// Picks the first of profile-0 to profile-99 whose lock file can be taken without waiting, keeps
// the lock in m_profileLock for as long as the converter lives, and caches the path; later calls
// return it unchanged.
QString OfficeConverter::profileFolder() {
    if (!m_profile.isEmpty())
        return m_profile;
    QString base = m_options.cacheFolder;
    if (base.isEmpty())
        base = Folders::cache();
    const QDir folder(QDir(base).filePath(QStringLiteral("office")));
    folder.mkpath(QStringLiteral("."));
    // One profile per running program: a second office on a profile in use would hand its work
    // to the first and quit.
    for (int n = 0; n < 100; ++n) {
        auto lock = std::make_unique<QLockFile>(folder.filePath(QStringLiteral("profile-%1.lock").arg(n)));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_profileLock = std::move(lock);
            m_profile = folder.filePath(QStringLiteral("profile-%1").arg(n));
            return m_profile;
        }
    }
    throw failed(QStringLiteral("No LibreOffice profile is free in %1.").arg(QDir::toNativeSeparators(folder.path())));
}

void OfficeConverter::recordOfficeVersion() {
    // LibreOffice tests its drawing for seconds at every start until its profile has seen this
    // version, and a headless office never records that it has. Recorded here, before it starts.
    if (m_versionRecorded)
        return;
    // Marked first, so a failed attempt is not repeated by this converter.
    m_versionRecorded = true;
    const QString settings = QDir(profileFolder()).filePath(QStringLiteral("user/registrymodifications.xcu"));
    QFile file(settings);
    QByteArray xml;
    if (file.open(QIODevice::ReadOnly)) {
        xml = file.readAll();
        file.close();
        // A file that already has the entry is left alone, and so is one with no closing items tag
        // to insert before; a file that cannot be opened is treated as absent and created anew.
        if (xml.contains("ooSetupLastVersion") || !xml.contains("</oor:items>"))
            return;
    }
    QProcess office;
    office.start(m_office, {QStringLiteral("--version")});
    // Twenty seconds for --version, then it is killed; whatever it printed is still read.
    if (!office.waitForFinished(20000))
        office.kill();
    // Takes the first two numbers of the first "number.number." in the output; with no match
    // nothing is written.
    const QRegularExpressionMatch version = QRegularExpression(QStringLiteral("(\\d+)\\.(\\d+)\\."))
                                                .match(QString::fromLocal8Bit(office.readAllStandardOutput()));
    if (!version.hasMatch())
        return;
    const QByteArray item = "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
                            "oor:op=\"fuse\"><value>" +
                            (version.captured(1) + QLatin1Char('.') + version.captured(2)).toUtf8() +
                            "</value></prop></item>\n";
    if (xml.isEmpty())
        xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
            "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
            "</oor:items>\n";
    // The item goes right before the last closing tag, inside the items element.
    xml.insert(xml.lastIndexOf("</oor:items>"), item);
    QDir().mkpath(QFileInfo(settings).path());
    Files::writeAtomically(settings, xml);
}

void OfficeConverter::warmUp() {
    // Starts the helper early without waiting for it; awaitListener later waits for its ready
    // line.
    if (m_helper || m_noBridge || !m_options.keepWarm || m_office.isEmpty())
        return;
    startListener();
}

void OfficeConverter::startListener() {
    const QString script = helperScript();
    // Without Python or the script the helper can never run, so m_noBridge stops every later
    // attempt and toPdf goes straight to the one-shot run.
    if (m_options.python.isEmpty() || script.isEmpty()) {
        m_noBridge = true;
        return;
    }
    // The office program itself rather than its start script, so that it ends with the helper.
    QString listener = m_office;
    // Resolves links to find a .bin program beside the real file; without one the program found at
    // construction is used.
    const QFileInfo real(QFileInfo(m_office).canonicalFilePath());
    const QFileInfo bin(real.dir().filePath(real.fileName() + QStringLiteral(".bin")));
    if (bin.isFile() && bin.isExecutable())
        listener = bin.filePath();
    // A pipe name unique to this process and start: the process id and a random 32-bit number as
    // eight hex digits.
    const QString pipe = QStringLiteral("pellora-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    recordOfficeVersion();
    m_helper = std::make_unique<QProcess>();
    m_helper->setProgram(m_options.python);
    // The script is given the office program, the profile as a file URL, the pipe name and the
    // start timeout in whole seconds.
    m_helper->setArguments({QStringLiteral("-c"), script, listener,
                            QUrl::fromLocalFile(profileFolder()).toString(QUrl::FullyEncoded), pipe,
                            QString::number(m_options.startTimeoutMs / 1000)});
    dieWithParent(*m_helper);
    // Not ready until the helper's first line says so.
    m_ready = false;
    m_helperError.clear();
    m_helper->start();
}

// Reads the helper's first line, a JSON object: ready true, or an error whose kind nobridge
// disables the helper for good, as does a Python that fails to start. Any other outcome stops the
// helper and throws DocumentFailed with the helper's error, its last output or a timeout note. The
// wait is the start timeout plus five seconds.
bool OfficeConverter::awaitListener() {
    if (!m_helper)
        startListener();
    // Checked after starting, since startListener may set m_noBridge without creating a process.
    if (m_noBridge)
        return false;
    if (m_ready)
        return true;
    QProcess& helper = *m_helper;
    const bool inTime = waitFor(helper, m_options.startTimeoutMs + 5000,
                                [&] { return helper.canReadLine() || helper.state() == QProcess::NotRunning; });
    if (helper.canReadLine()) {
        const QJsonObject answer = QJsonDocument::fromJson(helper.readLine()).object();
        if (answer.value(QStringLiteral("ready")).toBool()) {
            m_ready = true;
            return true;
        }
        m_helperError = answer.value(QStringLiteral("error")).toString();
        if (answer.value(QStringLiteral("kind")).toString() == QLatin1String("nobridge")) {
            m_noBridge = true;
            stop();
            return false;
        }
    } else if (helper.error() == QProcess::FailedToStart) {
        m_noBridge = true;
        stop();
        return false;
    }
    if (m_helperError.isEmpty())
        m_helperError = inTime ? lastWords(helper) : QStringLiteral("LibreOffice did not start in time.");
    const QString error = m_helperError;
    stop();
    throw failed(error.isEmpty() ? QStringLiteral("LibreOffice could not be started.") : error);
}

// OfficeMissing when no office was found, and DocumentNotFound for a missing source, before
// anything else happens.
void OfficeConverter::toPdf(const QString& source, const QString& pdf) {
    requireOffice();
    if (!QFileInfo(source).isFile())
        throw AppError(ErrorNumber::DocumentNotFound,
                       QStringLiteral("The document %1 cannot be found.").arg(QFileInfo(source).fileName()));
    // An old PDF is removed first, so a file found afterwards can only come from this conversion.
    QFile::remove(pdf);
    if (m_options.keepWarm && !m_noBridge) {
        // A helper that went away gets one new start: stop() clears m_helper, so the second
        // awaitListener starts a new one. Other errors from the helper pass straight out without
        // the one-shot fallback.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!awaitListener())
                break;
            try {
                convertListening(source, pdf);
                m_lastMode = Mode::Listening;
                return;
            } catch (const OfficeGone& gone) {
                // An office that went away is started once more.
                stop();
                if (attempt > 0)
                    throw failed(QStringLiteral("LibreOffice stopped while converting %1. %2")
                                     .arg(QFileInfo(source).fileName(), gone.words)
                                     .trimmed());
            }
        }
    }
    // Reached when keepWarm is off, the bridge is unavailable or awaitListener returned false.
    convertOnce(source, pdf);
    m_lastMode = Mode::OneShot;
}

// One request, one answer: the absolute source and PDF paths go to the helper's input as a compact
// JSON line, and a JSON line with ok or error comes back.
void OfficeConverter::convertListening(const QString& source, const QString& pdf) {
    QProcess& helper = *m_helper;
    const QString name = QFileInfo(source).fileName();
    QJsonObject request;
    request.insert(QStringLiteral("source"), QFileInfo(source).absoluteFilePath());
    request.insert(QStringLiteral("pdf"), QFileInfo(pdf).absoluteFilePath());
    helper.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const bool inTime = waitFor(helper, m_options.convertTimeoutMs,
                                [&] { return helper.canReadLine() || helper.state() == QProcess::NotRunning; });
    if (!inTime) {
        stop(); // a stuck office is of no use for the next document either
        throw failed(QStringLiteral("LibreOffice did not finish %1 within %2 seconds.")
                         .arg(name)
                         .arg(m_options.convertTimeoutMs / 1000));
    }
    // The wait ended without a line, so the helper exited; toPdf may restart it.
    if (!helper.canReadLine())
        throw OfficeGone{lastWords(helper)};
    const QJsonObject answer = QJsonDocument::fromJson(helper.readLine()).object();
    if (!answer.value(QStringLiteral("ok")).toBool()) {
        const QString error = answer.value(QStringLiteral("error")).toString();
        throw failed(error.isEmpty() ? QStringLiteral("LibreOffice could not convert %1.").arg(name) : error);
    }
    // An ok answer also needs the PDF to be there.
    if (!QFileInfo(pdf).isFile())
        throw failed(QStringLiteral("LibreOffice wrote no PDF for %1.").arg(name));
}

// Runs the office once with the same profile, converting into a temporary folder beside the
// profiles, then moves the PDF into place; the folder and anything else in it go when out leaves
// scope.
void OfficeConverter::convertOnce(const QString& source, const QString& pdf) {
    const QString name = QFileInfo(source).fileName();
    recordOfficeVersion();
    QTemporaryDir out(QDir(QFileInfo(profileFolder()).path()).filePath(QStringLiteral("out-XXXXXX")));
    if (!out.isValid())
        throw failed(QStringLiteral("No room to convert %1: %2").arg(name, out.errorString()));
    QProcess office;
    office.setProgram(m_office);
    // The profile is passed as a file URL, the form -env:UserInstallation takes.
    office.setArguments(
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileFolder()).toString(QUrl::FullyEncoded),
         QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
         QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"), QStringLiteral("pdf:writer_pdf_Export"),
         QStringLiteral("--outdir"), out.path(), QFileInfo(source).absoluteFilePath()});
    dieWithParent(office);
    office.start();
    const bool inTime = waitFor(office, m_options.startTimeoutMs + m_options.convertTimeoutMs,
                                [&] { return office.state() == QProcess::NotRunning; });
    if (!inTime) {
        office.kill();
        office.waitForFinished(5000);
        throw failed(QStringLiteral("LibreOffice did not finish %1 within %2 seconds.")
                         .arg(name)
                         .arg((m_options.startTimeoutMs + m_options.convertTimeoutMs) / 1000));
    }
    if (office.error() == QProcess::FailedToStart)
        throw AppError(ErrorNumber::OfficeMissing,
                       QStringLiteral("LibreOffice could not be started: %1").arg(office.errorString()));
    // --convert-to names the output after the source: letter.fodt becomes letter.pdf in the out
    // folder.
    const QString written = QDir(out.path()).filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".pdf"));
    if (!QFileInfo(written).isFile()) {
        const QString words = lastWords(office);
        throw failed(QStringLiteral("LibreOffice could not convert %1 (exit code %2). %3")
                         .arg(name)
                         .arg(office.exitCode())
                         .arg(words)
                         .trimmed());
    }
    // QFile::rename does not replace an existing file, so the target is removed first.
    QFile::remove(pdf);
    if (!QFile::rename(written, pdf))
        throw AppError(ErrorNumber::FileAccess,
                       QStringLiteral("The PDF of %1 cannot be written to %2.").arg(name, QFileInfo(pdf).fileName()));
}

// Ends the helper: closing its input tells it to close the office, and after 15 seconds it is
// killed. The profile lock is kept, so a later helper or one-shot run uses the same profile.
void OfficeConverter::stop() {
    if (!m_helper)
        return;
    if (m_helper->state() != QProcess::NotRunning) {
        // End of input: the helper closes the office and ends.
        m_helper->closeWriteChannel();
        if (!m_helper->waitForFinished(15000)) {
            m_helper->kill();
            m_helper->waitForFinished(5000);
        }
    }
    m_helper.reset();
    // The next conversion waits for a new ready line.
    m_ready = false;
}
