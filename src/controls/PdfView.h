#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPrinter;
class QPushButton;

// Printing PDF files ourselves: every page rendered at the printer's resolution.
namespace PdfPages {

// Renders every page of the files onto a printer already set up, each fitted to the page and
// centred, as one job. A printer that cannot make copies itself (a PDF file) gets the pages
// that many times over. A message when something could not be printed; files that are no
// readable PDF are skipped and named in it, or listed in unreadable when the caller asks.
std::optional<QString> printTo(QPrinter& printer, const QStringList& filePaths, QStringList* unreadable = nullptr);

// The same through the printer dialog first; nothing when the user cancels.
std::optional<QString> printAsking(const QStringList& filePaths, QWidget* owner);

// Lets the user choose where printing goes: the printer dialog, or on a computer without a
// printer a PDF file to save (asking before one is replaced). False when the user cancels.
bool choosePrinter(QPrinter& printer, QWidget* owner, const QString& documentName = {});

// Where a PDF of a document is offered first: the Documents folder, else the home folder.
QString suggestedPdfName(const QString& documentName);
// The first of "name-2.pdf", "name-3.pdf", ... beside file that does not exist yet.
QString freeName(const QString& file);

} // namespace PdfPages

// A PDF on screen: page through it, zoom, print. Callers add their own buttons beside Print.
class PdfPreview : public QDialog {
    Q_OBJECT
public:
    explicit PdfPreview(const QString& filePath, const QString& title, QWidget* owner = nullptr);

    // A button left of Print, for what only the caller knows how to do.
    QPushButton* addButton(const QString& objectName, const QString& caption);

    QPdfView* view() const { return m_view; }
    QPdfDocument* document() const { return m_document; }
    int currentPage() const;
    void goToPage(int page);

    // What Print does; by default the pages go to the printer the user picks.
    void setPrintAction(std::function<void()> action);

private:
    void updatePageLabel();
    void zoomBy(double factor);

    QPdfDocument* m_document;
    QPdfView* m_view;
    QLabel* m_pageLabel;
    QPushButton* m_previous;
    QPushButton* m_next;
    QWidget* m_extraButtons;
    std::function<void()> m_printAction;
};
