#pragma once

#include <QString>
#include <QStringList>

class frmSurvey;

// Voice entry on the survey screen: the phrases it registers and what each one does.
namespace VoiceCommand {

inline const QString NotListening = QStringLiteral("Not Listening...");

// The phrases in the order they are registered.
QStringList Phrases();
// "When you say ..." as the engine describes a phrase.
QString Description(const QString& phrase);

// Registers the phrases with the screen's engine; a recogniser that is not installed is
// offered for installation instead.
void CreateVoiceCommands(frmSurvey& form);
void UpdateHeardLabel(frmSurvey& form, const QString& text);
void DoGoTo(frmSurvey& form, int n);
void OfferVoiceInstall(frmSurvey& form);
// Acts on a phrase the engine heard.
void PhraseRecognized(frmSurvey& form, const QString& phrase);

} // namespace VoiceCommand
