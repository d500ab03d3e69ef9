#pragma once

#include <QString>
#include <QStringList>

class DocumentEngine;
struct AnalysisState;
struct Services;

// The file of a document the program names by its old name ("PLReport.doc", "PEG1.edx",
// "SSF.lsl"): the program folder's templates, forms or documents folder by kind, the same base
// name as .fodt (or .odt), any letter case. A name with a folder part, or a missing file, is
// DocumentNotFound naming the document.
QString ProgramDocumentPath(const QString& programFolder, const QString& name);

// The guidance paragraph of a group for the survey report; empty text for a code that is no group.
QString GroupTextGen(const QString& code);

enum class Audience { Patient, Clinician };

// The education document of a group ("PEGf.edx", "DRG7b.edx"); empty for a code outside the
// table ("None"). Codes are compared exactly.
QString EducationDocument(const QString& code, Audience audience);

// What DoPatientEd / DoDrEd print, in order: the primary group's document, then the secondary
// group's when its score is not 0.
QStringList EducationDocuments(const AnalysisState& a, Audience audience);

// Prints the patient (clinician) documents of the current concerns. A failure is reported under
// the routine's own name and the remaining documents are not printed.
void DoPatientEd(Services& s, DocumentEngine& documents, const AnalysisState& a);
void DoDrEd(Services& s, DocumentEngine& documents, const AnalysisState& a);
// Prints one document of the program folder.
void DoPrintEd(Services& s, DocumentEngine& documents, const QString& name);
