/*
 * Turns an error number into a message and a next step. Known numbers get their own text; a
 * missing or unopenable data folder opens a folder chooser whose choice is saved to the settings.
 * Any other number goes to LogError, which shows the four-line text, writes the error-log row and
 * ends the program. All user contact goes through Services::messages and every exit through
 * Services::endProgram, so tests can replace both.
 */
#include "core/ErrorTrap.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "core/Folders.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/StorageErrors.h"

#include <QDir>
#include <QFileInfo>

namespace ErrorTrap {

namespace {

// Without an error log the row is skipped; the message box has already been shown by then.
void writeLogRow(Services& s, long number, const QString& description, const QString& module, const QString& routine) {
    if (s.errorLog)
        s.errorLog->write(s.clock.now(), number, description, module, routine);
}

// Any exception from the box or the log write is swallowed and turned into false, so a failure
// while reporting cannot escape the trap. A retry by the caller repeats both steps.
bool showAndLog(Services& s, long number, const QString& text, const QString& description, const QString& module,
                const QString& routine) {
    try {
        s.messages.show(text, ProductTitle, MsgIcon::Critical);
        writeLogRow(s, number, description, module, routine);
        return true;
    } catch (...) {
        return false;
    }
}

// Starts a new copy of the program, found beside the running one, with no arguments; nothing
// happens when no starter is set.
void restartProgram(Services& s) {
    if (s.startProgram)
        s.startProgram(Folders::program(QStringLiteral("pellora")), {});
}

} // namespace

// Carriage returns separate the lines: 53, "x", "frmMain", "Load" gives "Error: 53\rMessage:
// x\rForm: frmMain\rCalled From: Load".
QString fourLines(long number, const QString& description, const QString& module, const QString& routine) {
    return QStringLiteral("Error: %1\rMessage: %2\rForm: %3\rCalled From: %4")
        .arg(QString::number(number), description, module, routine);
}

QString pickDataFolder(Services& s, const QString& caption, const QString& notFound) {
    for (;;) {
        // Every round opens the chooser at s.DataFolder; an empty answer means the user cancelled
        // and ends the loop.
        const QString folder = s.messages.pickFolder(caption, s.DataFolder);
        if (folder.isEmpty())
            return {};
        // A folder without the database would only fail again at the next start.
        const QString database = Files::findNoCase(folder, QStringLiteral("qn.mdb"));
        // qn.mdb must be a regular file, so a folder of that name does not pass; the accepted path
        // is cleaned of doubled and trailing separators.
        if (!database.isEmpty() && QFileInfo(database).isFile())
            return QDir::cleanPath(folder);
        if (!notFound.isEmpty())
            s.messages.show(notFound, ProductTitle);
        else
            s.messages.show(QStringLiteral("The folder you chose does not hold the Pellora data file qn.mdb. "
                                           "Please choose the folder that holds it."),
                            ProductTitle, MsgIcon::Exclamation);
    }
}

void LogError(Services& s, long number, const QString& description, const QString& module, const QString& routine) {
    const QString text = fourLines(number, description, module, routine);
    // One more attempt when showing or logging threw; the program ends with code 1 whatever the
    // second attempt gives.
    if (!showAndLog(s, number, text, description, module, routine))
        showAndLog(s, number, text, description, module, routine);
    s.endProgram(1);
}

void ReportError(Services& s, long number, const QString& description, const QString& module, const QString& routine,
                 const QString& context) {
    Messages& m = s.messages;
    switch (number) {
    case ErrorNumber::OutOfMemory:
        // The support contact is Options/SupportContact, or "Pellora support" when that setting is
        // empty.
        m.show(QStringLiteral("There has been a memory error. Please call %1 for help with reconfiguring the "
                              "memory of this computer.")
                   .arg(s.settings.text(QStringLiteral("Options"), QStringLiteral("SupportContact")).isEmpty()
                            ? QStringLiteral("Pellora support")
                            : s.settings.text(QStringLiteral("Options"), QStringLiteral("SupportContact"))),
               ProductTitle, MsgIcon::Critical);
        s.endProgram(1);
    case ErrorNumber::FileNotFound: {
        m.beep();
        m.show(QStringLiteral("Can't find data path. Please Locate."), ProductTitle);
        // A chosen folder is written to Path/DataPath and synced before the new copy starts, so
        // that copy reads it; with or without a choice this process ends with code 0.
        const QString folder = pickDataFolder(s, QStringLiteral("Select the data folder"));
        if (folder.isEmpty()) {
            m.show(QStringLiteral("Pellora will not function with out a valid path."), ProductTitle,
                   MsgIcon::Information);
        } else {
            s.settings.setText(QStringLiteral("Path"), QStringLiteral("DataPath"), folder);
            s.settings.sync();
            restartProgram(s);
        }
        s.endProgram(0);
    }
    // These numbers are passed over without any message.
    case 364:
    case ErrorNumber::ObjectNotCreated:
    case 32755:
        return;
    case ErrorNumber::NoCurrentRecord:
        m.beep();
        m.show(QStringLiteral("You must Select a record First."), ProductTitle, MsgIcon::Information);
        return;
    case ErrorNumber::DataFolderReadOnly:
        // Nothing can be logged either; the screen and what was typed stay for another try.
        m.show(description, ProductTitle, MsgIcon::Exclamation);
        return;
    case ErrorNumber::DatabaseReplaced:
        // Any write on the old file would be lost; a new start opens the restored one.
        m.show(description, ProductTitle, MsgIcon::Exclamation);
        s.endProgram(0);
    case ErrorNumber::RecordLocked:
        m.show(description + QStringLiteral(" Please Try again Later."), ProductTitle, MsgIcon::Information);
        return;
    case ErrorNumber::ConnectionLost:
        // Not the end of the program: what is on screen stays, and the connection comes back
        // while the user watches (or, cancelled, with the next action).
        if (s.reconnectDatabase) {
            // waitFor keeps trying reconnectDatabase until it succeeds or the user cancels; a
            // cancel returns without a further message.
            if (m.waitFor(description + QStringLiteral("\r\rWaiting for the database server..."), ProductTitle,
                          s.reconnectDatabase))
                m.show(QStringLiteral("The database server can be reached again. Please try again what you were "
                                      "doing."),
                       ProductTitle, MsgIcon::Information);
            return;
        }
        m.show(description, ProductTitle, MsgIcon::Information);
        return;
    case ErrorNumber::NoMergeFields:
        m.show(QStringLiteral("There are no merge Fields in this Document. Please edit the template from template "
                              "maintenance and add mergefields."),
               ProductTitle, MsgIcon::Information);
        return;
    case ErrorNumber::BadDocumentName:
        if (context == QLatin1String("CreateDoc")) {
            // Creates the Documents folder (and missing parents) before the single retry; the
            // retry is skipped when no name was pending or no document creator is set.
            QDir().mkpath(QDir(s.DataFolder).filePath(QStringLiteral("Documents")));
            // Cleared before the retry, so a second failure cannot loop back here.
            const QString name = s.PendingDocumentName;
            s.PendingDocumentName.clear();
            if (s.createNewEd && !name.isEmpty())
                s.createNewEd(name);
        }
        return;
    case ErrorNumber::DocumentFailed:
    case ErrorNumber::DocumentNotFound:
    case ErrorNumber::BookmarkMissing:
    case ErrorNumber::OfficeMissing:
        // A document that cannot be made costs that document only: told and logged like an
        // unknown error, but the program goes on.
        if (const QString text = fourLines(number, description, module, routine);
            !showAndLog(s, number, text, description, module, routine))
            showAndLog(s, number, text, description, module, routine);
        return;
    case ErrorNumber::NothingToMerge:
        m.show(QStringLiteral("There are no Records to Merge at this time. ") +
                   QStringLiteral("Add an Event and Then Try again."),
               ProductTitle, MsgIcon::Information);
        return;
    case ErrorNumber::DataMdbMissing:
        m.show(QStringLiteral("Data.mdb Could not be located."), ProductTitle, MsgIcon::Information);
        s.endProgram(1);
    case ErrorNumber::CannotOpenDatabase: {
        // Several workstations: the server's address is the setting, not a folder to choose.
        if (!s.settings.text(QStringLiteral("Path"), QStringLiteral("Server")).trimmed().isEmpty()) {
            // With a server set, only the engine's description is shown and the program ends with
            // code 1.
            m.show(description, ProductTitle, MsgIcon::Exclamation);
            s.endProgram(1);
        }
        m.show(QStringLiteral("The Data path is invalid, Please locate a new path."), ProductTitle);
        // A chosen folder is saved and synced and the user is asked to restart; the program ends
        // with code 0 either way.
        const QString folder = pickDataFolder(s, QStringLiteral("Select the data folder"));
        if (folder.isEmpty()) {
            m.show(QStringLiteral("You must select a valid Path."), ProductTitle, MsgIcon::Information);
        } else {
            s.settings.setText(QStringLiteral("Path"), QStringLiteral("DataPath"), folder);
            s.settings.sync();
            m.show(QStringLiteral("Please restart Pellora."), ProductTitle);
        }
        s.endProgram(0);
    }
    default:
        // Any number not listed above is treated as unexpected and ends the program.
        LogError(s, number, description, module, routine);
    }
}

} // namespace ErrorTrap
