#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Tip of the day: the tips file, the random choice and the text shown when it is missing.
namespace Tips {
inline constexpr const char* FileName = "TIPOFDAY.TXT";

// One tip per non-blank line. found is false when the file does not exist.
QStringList LoadTips(const QString& programFolder, bool* found);
// Index counted from 1: integer part of (random in [0, 1) * count + 1).
int chooseIndex(double random01, int count);
// What the tip label shows when there is no tip to show.
QString notFoundText();
} // namespace Tips
