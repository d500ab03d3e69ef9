#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

struct Session;
class QWidget;

// Helpers shared by many screens.
namespace SharedModule {

// The "Tip" information box.
void ShowTip(Session& s, const QString& text);

// Starts a program with its arguments (never through a shell), waits for it to end and
// returns its exit code; -1 when it could not be started or crashed.
int RunAndWait(const QString& program, const QStringList& arguments);

// The small non-modal "Printing........" window.
void ShowPrintWait(Session& s, QWidget* owner, const QString& text);
void ClosePrintWait(Session& s);

// The progress window frmDataUpdate: 1 shows it, 0 closes it, other values do nothing.
void ShowUpdateProgress(Session& s, int flag);
void SetUpdateMessage(Session& s, const QString& text);
void SetUpdateProgress(Session& s, int value);

} // namespace SharedModule
