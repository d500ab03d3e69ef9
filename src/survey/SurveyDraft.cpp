/*
 * Saves, loads and removes one JSON draft per patient, kept as patient-<id>.draft in a folder, and
 * offers a draft back to the user. save writes compact JSON through Files::writeAtomically. load
 * accepts only files shaped as save writes them. offer removes drafts that cannot be loaded and
 * drafts the user declines. An empty folder makes save and load fail and remove do nothing.
 */
#include "survey/SurveyDraft.h"

#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Messages.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

namespace SurveyDrafts {

namespace {

// For example, patient 42 maps to patient-42.draft in the folder.
QString fileOf(const QString& folder, int patientId) {
    return QDir(folder).filePath(QStringLiteral("patient-%1.draft").arg(patientId));
}

} // namespace

bool save(const QString& folder, const SurveyDraft& draft) {
    // mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // The folder is owner-only (read, write, enter), and the draft itself is owner read and write.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QJsonArray complaints;
    for (int line = 0; line < SurveyAnswers::ComplaintCount; ++line)
        complaints.append(draft.answers.complaint(line));
    // The answers go in their 224-character stored form and the start time as ISO text, which is
    // the form load() checks.
    const QJsonObject o{{QStringLiteral("patientId"), draft.patientId},
                        {QStringLiteral("patientName"), draft.patientName},
                        {QStringLiteral("surveyId"), draft.surveyId},
                        {QStringLiteral("started"), draft.started.toString(Qt::ISODate)},
                        {QStringLiteral("answers"), draft.answers.toAnswerString()},
                        {QStringLiteral("complaints"), complaints}};
    const QString target = fileOf(folder, draft.patientId);
    if (!Files::writeAtomically(target, QJsonDocument(o).toJson(QJsonDocument::Compact)))
        return false;
    // Set after the write, since the write puts a new file in place.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

std::optional<SurveyDraft> load(const QString& folder, int patientId) {
    if (folder.isEmpty())
        return std::nullopt;
    QFile file(fileOf(folder, patientId));
    // No file means no draft.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A draft is small; anything larger is not one of ours.
    if (file.size() > 64 * 1024)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    SurveyDraft d;
    // A missing id reads as 0, so a file without one matches only patient 0.
    d.patientId = o.value(QStringLiteral("patientId")).toInt();
    if (d.patientId != patientId)
        return std::nullopt;
    d.patientName = o.value(QStringLiteral("patientName")).toString();
    d.surveyId = o.value(QStringLiteral("surveyId")).toInt();
    // An unreadable time gives an invalid QDateTime, which the check below refuses.
    d.started = QDateTime::fromString(o.value(QStringLiteral("started")).toString(), Qt::ISODate);
    const QString answers = o.value(QStringLiteral("answers")).toString();
    // Only what save() writes is offered back: a draft without its patient's name, its start or
    // its 224 answers would be offered as "Resume ... for  started ?".
    static const QRegularExpression answerForm(QStringLiteral("^[0-3-]{224}$"));
    if (d.patientName.trimmed().isEmpty() || !d.started.isValid() || !answerForm.match(answers).hasMatch())
        return std::nullopt;
    d.answers = SurveyAnswers::fromAnswerString(answers);
    const QJsonArray complaints = o.value(QStringLiteral("complaints")).toArray();
    // Fewer than five lines leave the rest empty, extra entries are ignored, and each line is cut
    // to 255 characters.
    for (int line = 0; line < SurveyAnswers::ComplaintCount && line < complaints.size(); ++line)
        d.answers.setComplaint(line, complaints.at(line).toString().left(255));
    return d;
}

void remove(const QString& folder, int patientId) {
    if (!folder.isEmpty())
        QFile::remove(fileOf(folder, patientId));
}

std::optional<SurveyAnswers> offer(Services& s, int patientId, int surveyId) {
    const std::optional<SurveyDraft> draft = load(s.DraftFolder, patientId);
    if (!draft) {
        // Unreadable or not a draft at all: nothing to offer, and nothing worth keeping.
        remove(s.DraftFolder, patientId);
        return std::nullopt;
    }
    // A draft of a different survey is left on disk for when that survey is opened.
    if (draft->surveyId != surveyId)
        return std::nullopt;
    // The start time is shown in the user's locale, short format.
    const QString question = QStringLiteral("Resume the unsaved survey for %1 started %2?")
                                 .arg(draft->patientName, QLocale().toString(draft->started, QLocale::ShortFormat));
    if (s.messages.askYesNo(question, ErrorTrap::ProductTitle, MsgIcon::Question))
        return draft->answers;
    remove(s.DraftFolder, patientId);
    return std::nullopt;
}

} // namespace SurveyDrafts
