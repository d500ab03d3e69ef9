#pragma once

class DocumentEngine;
class QString;

// The blank paper forms of the program folder, printed to the word processor's printer in
// that many copies. Failures are thrown for the calling screen.
void PrintSurveyForms(DocumentEngine& documents, const QString& programFolder, int copies);
void PrintBlankScheduler(DocumentEngine& documents, const QString& programFolder, int copies);
