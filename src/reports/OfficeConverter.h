#pragma once

#include <QString>
#include <memory>

class QLockFile;
class QProcess;

// Turns ODF documents into PDF with LibreOffice running headless on a profile of its own under
// the per-user cache (never the user's own LibreOffice settings). One listening instance is kept
// for the program's lifetime, since starting the office costs seconds and a conversion through
// a running one a fraction of a second; without LibreOffice's Python bridge each conversion
// starts the office once.
class OfficeConverter {
public:
    struct Options {
        QString office;      // the soffice program; empty: looked up on the PATH
        QString python;      // a Python with LibreOffice's bridge; empty: the system's python3
        QString cacheFolder; // where the private profile lives; empty: the per-user cache
        int startTimeoutMs = 90000;
        int convertTimeoutMs = 60000;
        bool keepWarm = true; // false: every conversion starts the office once
    };
    enum class Mode { Listening, OneShot };

    OfficeConverter();
    explicit OfficeConverter(Options options);
    ~OfficeConverter(); // ends the listening office
    OfficeConverter(const OfficeConverter&) = delete;
    OfficeConverter& operator=(const OfficeConverter&) = delete;

    // Starts the listening office without waiting for it, so that the first conversion finds
    // it up. Does nothing when it runs already or cannot run.
    void warmUp();
    // Writes the PDF of the document at source to pdf (replacing it). No office program is
    // OfficeMissing; a conversion that fails or overruns its time is DocumentFailed with
    // LibreOffice's own words.
    void toPdf(const QString& source, const QString& pdf);
    // Ends the listening office; the next conversion starts it again.
    void stop();

    bool isListening() const;
    // How the last conversion went.
    Mode lastMode() const { return m_lastMode; }
    // The soffice program that will be used; empty when there is none.
    QString officeProgram() const;

private:
    void requireOffice() const;
    QString profileFolder();
    void recordOfficeVersion();
    void startListener();
    bool awaitListener();
    void convertListening(const QString& source, const QString& pdf);
    void convertOnce(const QString& source, const QString& pdf);

    Options m_options;
    QString m_office;
    std::unique_ptr<QLockFile> m_profileLock;
    QString m_profile;
    bool m_versionRecorded = false;
    std::unique_ptr<QProcess> m_helper;
    bool m_ready = false;
    bool m_noBridge = false; // the listener cannot run here: convert once each time
    QString m_helperError;
    Mode m_lastMode = Mode::OneShot;
};
