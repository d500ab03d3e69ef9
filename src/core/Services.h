#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class Clock;
class Messages;
class Settings;

// Thrown after the exit hook returns (it only returns in tests), so that nothing
// after "end the program" runs.
// Deliberately not a std::exception, so that no handler's guard mistakes it for a failure.
struct ProgramEnded {
    int code;
};

// Where the error trap keeps its log (the Errorfile table); the data layer provides it.
class ErrorLog {
public:
    virtual ~ErrorLog() = default;
    virtual void write(const QDateTime& when, long number, const QString& description, const QString& module,
                       const QString& routine) = 0;
};

// What every screen and the error trap reach: the settings store, messages, the clock,
// the folders of this run, and the ways to start another program and to end this one.
struct Services {
    Services(Settings& settingsStore, Messages& messageSink, Clock& clockSource)
        : settings(settingsStore), messages(messageSink), clock(clockSource) {}
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    Settings& settings;
    Messages& messages;
    Clock& clock;
    ErrorLog* errorLog = nullptr;

    // Folders
    QString ProgramFolder;
    QString MediaFolder;
    QString DataFolder;
    QString UpdateDirectory;
    // Surveys being typed, kept until saved or discarded (this user's own data folder).
    QString DraftFolder;

    // Command line of this run, without the program name.
    QString CommandLine;

    // The article the 5152 recovery creates again (set by the article routine).
    QString PendingDocumentName;
    std::function<void(const QString&)> createNewEd;

    // Several workstations: one attempt to reach the database server again after it went
    // away (true when it is back); empty on a file.
    std::function<bool()> reconnectDatabase;

    // Runs before every handler the error trap guards; on a server, the check that the
    // clinic's data was not replaced from a backup under this workstation.
    std::function<void()> beforeAction;

    // Hands a local page to the desktop's web browser; false when there is none to take it
    // (the program then shows the page itself). Empty in tests: no browser.
    std::function<bool(const QString& file)> showInBrowser;

    // Starts another program without waiting; tests replace it to observe restarts.
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram;

    // "End the program": the program's hook asks the event loop to stop; a test's hook
    // records the code. Either way ProgramEnded then unwinds the caller.
    std::function<void(int)> exitHook;
    [[noreturn]] void endProgram(int code = 0) {
        if (exitHook)
            exitHook(code);
        throw ProgramEnded{code};
    }
};
