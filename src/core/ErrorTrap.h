#pragma once

#include "core/AppError.h"
#include "core/Services.h"

#include <QString>
#include <exception>
#include <functional>

// The central error trap. Known numbers get their own message and action; any other
// error is shown in four lines, logged to Errorfile, and ends the program.
namespace ErrorTrap {

inline const QString ProductTitle = QStringLiteral("Pellora");

void ReportError(Services& s, long number, const QString& description, const QString& module, const QString& routine,
                 const QString& context = {});
inline void ReportError(Services& s, const AppError& e, const QString& module, const QString& routine,
                        const QString& context = {}) {
    ReportError(s, e.number(), e.description(), module, routine, context);
}

// Shows the four lines, writes the Errorfile row (one more attempt if either fails), ends the program.
[[noreturn]] void LogError(Services& s, long number, const QString& description, const QString& module,
                           const QString& routine);

// The four-line text of an unexpected error.
QString fourLines(long number, const QString& description, const QString& module, const QString& routine);

// Asks for a data folder until the user picks one that holds qn.mdb, or cancels (empty result).
// notFound is shown when a chosen folder lacks qn.mdb (matched without regard to case).
QString pickDataFolder(Services& s, const QString& caption, const QString& notFound = {});

// Runs a handler body; every failure is reported with the handler's own names.
// The program's end (ProgramEnded) passes through untouched.
template <typename F> void guard(Services& s, const QString& module, const QString& routine, F&& body) {
    try {
        if (s.beforeAction)
            s.beforeAction();
        body();
    } catch (const ProgramEnded&) {
        throw;
    } catch (const AppError& e) {
        ReportError(s, e, module, routine);
    } catch (const std::bad_alloc&) {
        ReportError(s, ErrorNumber::OutOfMemory, QStringLiteral("Out of memory"), module, routine);
    } catch (const std::exception& e) {
        ReportError(s, ErrorNumber::Unexpected, QString::fromLocal8Bit(e.what()), module, routine);
    }
}

} // namespace ErrorTrap
