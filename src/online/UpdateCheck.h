#pragma once

#include "online/OnlineConfig.h"

#include <QMetaType>
#include <QString>

namespace Online {

// Compares release numbers part by part as numbers ("10.0" after "9.0", "3.1" after
// "3.00.0004"); a missing part counts as 0, a part that is no number is compared as text.
// Negative, 0 or positive as a sorts before, with or after b.
int compareVersions(const QString& a, const QString& b);

// A release number as Update.txt must give it: one to four parts of up to five digits ("3.00.0005").
bool isVersion(const QString& text);
// A release package's file name as the server may give it: letters, digits and "._+-", not
// beginning with "." or "-", at most 200 characters: it stays in its folder and means
// nothing to a shell.
bool isPackageName(const QString& text);

struct UpdateCheckResult {
    enum class Outcome {
        NotConfigured,   // no update server in the configuration: nothing was contacted
        NoConnection,    // the server could not be reached or refused the account
        Failed,          // anything else: no version to compare, or no version at all
        UpToDate,        // the server offers nothing newer
        UpdateAvailable, // the server's release is newer
    };
    Outcome outcome = Outcome::Failed;
    QString installedVersion;
    QString serverVersion;
    QString packageName; // the release package Update.txt names, if any
};

// Fetches Update.txt from the update folder into downloadFolder (a copy that fails to arrive
// or is larger than MaxLineFileBytes leaves the earlier one) within budget and compares its
// version with the installed one. A version or package name of another form is Failed.
UpdateCheckResult CheckForUpdate(const OnlineConfig& config, const QString& installedVersion,
                                 const QString& downloadFolder, const Budget& budget = {});

} // namespace Online

Q_DECLARE_METATYPE(Online::UpdateCheckResult)
