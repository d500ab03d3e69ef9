#pragma once

#include "app/AppError.h"
#include "app/Session.h"

#include <QString>
#include <exception>
#include <functional>

struct Session;

namespace ErrorNumber {
constexpr long OutOfMemory = 7;
constexpr long NoMergeFields = 4605;
constexpr long BadDocumentName = 5152;
constexpr long NothingToMerge = 5631;
constexpr long DataMdbMissing = 7866;
constexpr long Unexpected = 51; // a failure that carries no number of its own
} // namespace ErrorNumber

// The central error trap. Known numbers get their own message and action; any other
// error is shown in four lines, logged to Errorfile, and ends the program.
namespace ErrorTrap {

inline const QString ProductTitle = QStringLiteral("Pellora");

void ReportError(Session& s, long number, const QString& description, const QString& module, const QString& routine,
                 const QString& context = {});
inline void ReportError(Session& s, const AppError& e, const QString& module, const QString& routine,
                        const QString& context = {}) {
    ReportError(s, e.number(), e.description(), module, routine, context);
}

// Shows the four lines, writes the Errorfile row (one more attempt if either fails), ends the program.
[[noreturn]] void LogError(Session& s, long number, const QString& description, const QString& module,
                           const QString& routine);

// The four-line text of an unexpected error.
QString fourLines(long number, const QString& description, const QString& module, const QString& routine);

// Asks for a data folder until the user picks one that holds qn.mdb, or cancels (empty result).
QString pickDataFolder(Session& s, const QString& caption);

// Runs a handler body; every failure is reported with the handler's own names.
// The program's end (ProgramEnded) passes through untouched.
template <typename F> void guard(Session& s, const QString& module, const QString& routine, F&& body) {
    try {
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
