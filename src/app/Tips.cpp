/*
 * Finds the tips file in the program folder whatever its letter case, picks a tip index from a
 * random fraction, and builds the text shown when the file is missing. LoadTips reports through
 * found only whether the file exists; a file that exists but cannot be read comes back as a
 * one-entry list holding the error text, so the caller shows that instead of a tip.
 */
#include "app/Tips.h"

#include "app/Startup.h"
#include "core/Files.h"

#include <QFileInfo>
#include <cmath>

namespace Tips {

QStringList LoadTips(const QString& programFolder, bool* found) {
    QStringList tips;
    const QString path = Files::findNoCase(programFolder, QString::fromLatin1(FileName));
    const bool opened = !path.isEmpty() && QFileInfo(path).isFile();
    if (found)
        *found = opened;
    if (!opened)
        return tips;
    QString error;
    const std::optional<QByteArray> bytes = Files::readWhole(path, &error);
    if (!bytes)
        return {error}; // shown in place of a tip
    for (const QString& raw : QString::fromUtf8(*bytes).split(u'\n')) {
        const QString line = raw.trimmed();
        // A blank line is no tip; counting it would sometimes show an empty window.
        if (!line.isEmpty())
            tips << line;
    }
    return tips;
}

int chooseIndex(double random01, int count) {
    // With no tips the result is 0, which no valid index equals.
    if (count <= 0)
        return 0;
    // Example with count 5: random01 0.0 gives floor(1) = 1, and 0.999 gives floor(5.995) = 5; the
    // clamp keeps a random01 of exactly 1 from giving 6.
    const int index = static_cast<int>(std::floor(random01 * count + 1));
    return std::clamp(index, 1, count);
}

QString notFoundText() {
    const QString name = QString::fromLatin1(FileName);
    return QStringLiteral("That the ") + name + QStringLiteral(" file was not found? ") + QStringLiteral("\n\n") +
           QStringLiteral("Create a text file named ") + name + QStringLiteral(" using NotePad with 1 tip per line. ") +
           QStringLiteral("Then place it in the same directory as the application. ");
}

} // namespace Tips
