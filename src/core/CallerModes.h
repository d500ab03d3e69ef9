/*
 * Each reason a shared screen can be opened, as a string constant. A screen compares the caller's
 * mode against these, so changing a spelling here changes which branch a screen takes.
 */
#pragma once

#include <QString>

// Why a shared screen was opened; spelled exactly as the screens compare them.
namespace CallerModes {
inline const QString Survey = QStringLiteral("Survey");
inline const QString ReviewSurv = QStringLiteral("ReviewSurv");
inline const QString EditPatient = QStringLiteral("Edit_Patient");
inline const QString Protocol = QStringLiteral("Protocol");
inline const QString WhatamI = QStringLiteral("WhatamI");
inline const QString Suplement = QStringLiteral("Suplement");
inline const QString Supwiz = QStringLiteral("Supwiz");
inline const QString SchBrowse = QStringLiteral("SchBrowse");
inline const QString CompSurv = QStringLiteral("CompSurv");
// The two date-browse modes are lower case with a "cmd" prefix, unlike the rest; the comparisons
// are exact, so letter case matters.
inline const QString BegDateBrowse = QStringLiteral("cmdbegdatebrowse");
inline const QString EndDateBrowse = QStringLiteral("cmdenddatebrowse");
inline const QString SurveySays = QStringLiteral("SurveySays");
inline const QString DoseSch = QStringLiteral("frmDoseSch");
} // namespace CallerModes
