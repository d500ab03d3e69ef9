/*
 * Turns heard phrases into actions on the survey screen. Phrases lists the commands, and
 * CreateVoiceCommands registers them in one engine menu, with a description each. PhraseRecognized
 * matches a heard phrase, spelled as it was registered, to a frmSurvey call: an answer, a focus
 * move, a jump to a question, or the totals page. UpdateHeardLabel and DoGoTo run their step under
 * ErrorTrap::guard, so a failure there is reported rather than thrown back to the engine's signal.
 */
#include "survey/VoiceCommand.h"

#include "core/AppError.h"
#include "core/ErrorTrap.h"
#include "core/Messages.h"
#include "survey/SphinxVoice.h"
#include "survey/SurveyAnswers.h"
#include "survey/VoiceEngine.h"
#include "survey/frmSurvey.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace VoiceCommand {

namespace {

const QString kModule = QStringLiteral("VoiceCommand");
const QString kGoTo = QStringLiteral("Go To ");
const QString kGoToTotals = QStringLiteral("Go To totals");
const QString kSkip = QStringLiteral("Skip");

// These two errors mean the recogniser is missing. Only they lead to the install offer; any other
// AppError is reported and ends registration.
bool notInstalled(const AppError& e) {
    return e.number() == ErrorNumber::ControlNotRegistered || e.number() == ErrorNumber::VoiceNotRegistered;
}

} // namespace

// Order: the three answers, bare Skip, Skip 1 to Skip 5, Go To 1 up to Go To QuestionCount, then
// Go To totals.
QStringList Phrases() {
    QStringList phrases{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), kSkip};
    for (int k = 1; k <= 5; ++k)
        phrases << kSkip + QLatin1Char(' ') + QString::number(k);
    for (int n = 1; n <= SurveyAnswers::QuestionCount; ++n)
        phrases << kGoTo + QString::number(n);
    phrases << kGoToTotals;
    return phrases;
}

// Only Go To phrases are rewritten, with a lower-case "to": "Go To 12" becomes "Go to 12". Every
// other phrase passes through as it is.
QString Description(const QString& phrase) {
    QString said = phrase;
    if (said.startsWith(kGoTo))
        said = QStringLiteral("Go to ") + said.mid(kGoTo.size());
    return QStringLiteral("When you say") + said;
}

void CreateVoiceCommands(frmSurvey& form) {
    VoiceEngine* engine = form.voiceEngine();
    if (!engine)
        return;
    Services& s = form.services();
    // Asked again after each install until the recogniser is there or the user says No.
    for (;;) {
        // Each pass repeats every step from setInitialized, so a recogniser installed between
        // passes is set up from the start.
        try {
            engine->setInitialized(true);
            const int menu = engine->createMenu(QFileInfo(QCoreApplication::applicationFilePath()).baseName(),
                                                QStringLiteral("CmdList"), 4);
            form.setVoiceMenu(menu);
            engine->setEnabled(true);
            for (const QString& phrase : Phrases())
                engine->addCommand(menu, 1, phrase, Description(phrase), QStringLiteral("listen list"), 0, QString());
            return;
        } catch (const ProgramEnded&) {
            throw;
        } catch (const AppError& e) {
            if (!notInstalled(e)) {
                ErrorTrap::ReportError(s, e, kModule, QStringLiteral("CreateVoiceCommands"));
                return;
            }
        }
        // Reached only after a not-installed error. No stops the loop, and Yes tries registration
        // again.
        if (!form.offerVoiceInstall())
            return;
    }
}

void OfferVoiceInstall(frmSurvey& form) {
    form.offerVoiceInstall();
}

void UpdateHeardLabel(frmSurvey& form, const QString& text) {
    ErrorTrap::guard(form.services(), kModule, QStringLiteral("UpdateHeardLabel"),
                     [&] { form.setHeardText(text == NotListening ? text : QStringLiteral("I Heard: ") + text); });
}

void DoGoTo(frmSurvey& form, int n) {
    ErrorTrap::guard(form.services(), kModule, QStringLiteral("DoGoTo"), [&] { form.GoToQuestion(n); });
}

// Exact phrases are tested before the "Skip " and "Go To " prefixes. "Go To totals" also starts
// with "Go To ", and would otherwise parse as question 0.
void PhraseRecognized(frmSurvey& form, const QString& p) {
    if (p == QLatin1String("1") || p == QLatin1String("2") || p == QLatin1String("3")) {
        form.answerByVoice(p);
        UpdateHeardLabel(form, p);
    } else if (p == kSkip) {
        form.focusForward(1);
        UpdateHeardLabel(form, kSkip);
    } else if (p == kGoToTotals) {
        UpdateHeardLabel(form, QStringLiteral("Go to totals"));
        form.showTotals();
    } else if (p.startsWith(kSkip + QLatin1Char(' '))) {
        // The number after "Skip " is 1 to 5, since those are the only Skip phrases registered.
        const int k = p.mid(kSkip.size() + 1).toInt();
        // Skip k sends k+1 forward moves, past k boxes to the next one. "Skip 2" sends three,
        // where bare Skip sends one.
        form.focusForward(k + 1);
        UpdateHeardLabel(form, kSkip + QLatin1Char(' ') + QString::number(k));
    } else if (p.startsWith(kGoTo)) {
        const int n = p.mid(kGoTo.size()).toInt();
        // The label shows the phrase rebuilt from the parsed number, before the jump is made.
        UpdateHeardLabel(form, kGoTo + QString::number(n));
        DoGoTo(form, n);
    }
}

} // namespace VoiceCommand
