#pragma once

#include "core/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

// The recogniser's model files, found the same way by the program and its media module.
namespace VoiceModel {

// The packages voice entry needs, as the not-installed message names them.
inline const QString Packages = QStringLiteral("libpocketsphinx3 pocketsphinx-en-us");

inline QString hmmFolder(const QString& model) {
    return QDir(model).filePath(QStringLiteral("en-us"));
}
inline QString dictionary(const QString& model) {
    return QDir(model).filePath(QStringLiteral("cmudict-en-us.dict"));
}

// Where the distribution's package puts the US English model.
inline QString defaultFolder() {
#ifdef PELLORA_POCKETSPHINX_MODELS
    return QDir(QStringLiteral(PELLORA_POCKETSPHINX_MODELS)).filePath(QStringLiteral("en-us"));
#else
    return {};
#endif
}

// The error of a recogniser, model or media module that is not there; the survey screen then
// offers to install the packages.
inline AppError notInstalled() {
    return AppError(ErrorNumber::ControlNotRegistered,
                    QStringLiteral("The speech recogniser is not installed (%1)").arg(Packages));
}

// Whether the model the recogniser needs is in the folder.
inline bool present(const QString& modelFolder) {
#ifdef PELLORA_POCKETSPHINX_MODELS
    return !modelFolder.isEmpty() && QFileInfo::exists(QDir(hmmFolder(modelFolder)).filePath(QStringLiteral("mdef"))) &&
           QFileInfo::exists(dictionary(modelFolder));
#else
    Q_UNUSED(modelFolder)
    return false;
#endif
}

} // namespace VoiceModel
