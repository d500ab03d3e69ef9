#pragma once

#include "controls/PdfView.h"
#include "reports/DocumentEngine.h"
#include "reports/OdfDocument.h"
#include "reports/OfficeConverter.h"

#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class AppError;
class QWidget;
struct Services;

// Documents filled by our own ODF filler and turned into PDF by LibreOffice headless; printed
// by rendering the pages onto the chosen printer, shown in the program's own PDF window.
class LibreOfficeEngine : public DocumentEngine {
public:
    struct Options {
        OfficeConverter::Options office;
        QString workFolder; // empty: the per-user cache
    };

    LibreOfficeEngine();
    explicit LibreOfficeEngine(Options options);
    ~LibreOfficeEngine() override;

    void open(const QString& path) override;
    void add() override;
    void insertAfter(const QString& bookmark, const QString& text) override;
    void removeBookmarked(const QString& bookmark) override;
    void removeEnclosing(const QString& bookmark) override;
    void printOut(int copies = 0) override;
    void saveAs(const QString& path) override;
    void show(const QString& title) override;
    void edit(const QString& path) override;
    void close() override;
    QPrinter& printer() override;
    QString workFolder() const override { return m_workFolder; }
    void warmUp() override;
    void beginPrintRun() override;
    QStringList endPrintRun() override;
    void setPreviewOwner(QWidget* owner) override { m_owner = owner; }

    // The window previews open over, and where the preview's own buttons report failures.
    void setOwner(QWidget* owner) { m_owner = owner; }
    void setServices(Services* services) { m_services = services; }
    // The preview on screen, if any.
    PdfPreview* preview() const { return m_preview; }
    OfficeConverter& converter() { return m_converter; }
    // How a file reaches the desktop's word processor; tests record it instead.
    std::function<bool(const QUrl&)> openUrl;

private:
    OdfDocument& active();
    void report(const AppError& e, const QString& routine);
    // The active document as a PDF in the work folder.
    QString activePdf(const QString& pdfName);

    OfficeConverter m_converter;
    QString m_workFolder;
    std::optional<OdfDocument> m_active;
    QString m_savedCopy; // the file saveAs wrote, while the document is unchanged since
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QWidget> m_owner;
    QPointer<PdfPreview> m_preview;
    Services* m_services = nullptr;
    bool m_runChosen = false;   // the printer was chosen for this run: its file may be replaced once
    bool m_runDeclined = false; // no printer, and the user chose no file either
    QStringList m_runFiles;
};
