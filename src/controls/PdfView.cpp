/*
 * PdfPages prints PDFs by rendering each page with QPdfDocument into an image and painting it onto
 * a QPrinter. printAsking is the usual path: choosePrinter sets the printer up through the print
 * dialog, or through a PDF file to save when no printer is installed, and printTo then draws the
 * pages. PdfPreview shows one file in a QPdfView with page and zoom buttons. Its Print button goes
 * through printAsking for that file unless a caller's print action replaces it.
 */
#include "controls/PdfView.h"

#include "controls/ScreenKit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace PdfPages {

std::optional<QString> printTo(QPrinter& printer, const QStringList& filePaths, QStringList* unreadableFiles) {
    QPainter painter;
    bool firstPage = true;
    QStringList unreadable;
    // A spooler makes its own copies; a file printer is handed the pages that many times.
    const int rounds = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    for (int round = 0; round < rounds; ++round) {
        for (const QString& path : filePaths) {
            QPdfDocument document;
            // A file that fails to load or has no pages is skipped in every round, but it is named
            // only once, in round 0.
            if (document.load(path) != QPdfDocument::Error::None || document.pageCount() == 0) {
                if (round == 0)
                    unreadable << QFileInfo(path).fileName();
                continue;
            }
            for (int page = 0; page < document.pageCount(); ++page) {
                // The painter starts on the first page actually drawn, so no job is begun when no
                // file is readable; every later page needs newPage first.
                if (firstPage) {
                    if (!painter.begin(&printer))
                        return QStringLiteral("The printer could not be started.");
                    firstPage = false;
                } else if (!printer.newPage()) {
                    return QStringLiteral("The printer stopped before the last page.");
                }
                // Rendered at the printer's resolution and fitted to its page, centred.
                const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
                const QSizeF points = document.pagePointSize(page);
                // Example: a 600×800-point page on a 2400×3600-pixel area gives scales 4 and 4.5.
                // The smaller, 4, makes the image 2400×3200, drawn 200 pixels down.
                const double scale = std::min(area.width() / points.width(), area.height() / points.height());
                const QSize pixels = (points * scale).toSize();
                const QImage image = document.render(page, pixels);
                const QPointF at((area.width() - pixels.width()) / 2.0, (area.height() - pixels.height()) / 2.0);
                painter.drawImage(at, image);
            }
        }
    }
    // end() is called only when begin() ran; with no page drawn there is nothing to finish.
    if (!firstPage && !painter.end())
        return QStringLiteral("The printer did not take the pages.");
    // The list is filled only when the loops ran to the end. With a list the unreadable names go
    // to the caller and the result stays empty; without one they become the message.
    if (unreadableFiles)
        *unreadableFiles = unreadable;
    else if (!unreadable.isEmpty())
        return QStringLiteral("These files could not be read: %1.").arg(unreadable.join(QStringLiteral(", ")));
    return std::nullopt;
}

std::optional<QString> printAsking(const QStringList& filePaths, QWidget* owner) {
    // An empty list asks nothing and prints nothing.
    if (filePaths.isEmpty())
        return std::nullopt;
    QPrinter printer(QPrinter::HighResolution);
    // Fixes the resolution that printTo renders the pages at.
    printer.setResolution(300);
    // The first file's name without its last extension names the suggested PDF: "report.final.pdf"
    // gives "report.final".
    if (!choosePrinter(printer, owner, QFileInfo(filePaths.first()).completeBaseName()))
        return std::nullopt; // the user chose not to print
    return printTo(printer, filePaths);
}

bool choosePrinter(QPrinter& printer, QWidget* owner, const QString& documentName) {
    // No printers installed: a save dialog for a PDF file takes the place of the print dialog.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        const QString current = printer.outputFileName();
        const QString file = QFileDialog::getSaveFileName(
            owner, QStringLiteral("Save as PDF"),
            current.isEmpty() ? suggestedPdfName(documentName.isEmpty() ? QStringLiteral("Pellora") : documentName)
                              : current,
            QStringLiteral("PDF files (*.pdf)"));
        if (file.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(
            file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".pdf"));
        return true;
    }
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

QString suggestedPdfName(const QString& documentName) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Documents is used only when it is reported and is an existing folder.
    const QString folder = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    return QDir(folder).filePath(documentName + QStringLiteral(".pdf"));
}

QString freeName(const QString& file) {
    const QFileInfo info(file);
    const QString base = info.dir().filePath(info.completeBaseName());
    QString name;
    // Counts up from 2 and replaces the file's extension: for "out/Report.pdf" with "Report-2.pdf"
    // present, it returns "out/Report-3.pdf".
    for (int n = 2;; ++n) {
        name = QStringLiteral("%1-%2.pdf").arg(base).arg(n);
        if (!QFileInfo::exists(name))
            return name;
    }
}

} // namespace PdfPages

PdfPreview::PdfPreview(const QString& filePath, const QString& title, QWidget* owner)
    : QDialog(owner), m_document(new QPdfDocument(this)), m_view(new QPdfView) {
    setWindowTitle(title);
    m_document->load(filePath);
    m_view->setObjectName(QStringLiteral("pdfprinter"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setPageSpacing(12);

    m_previous = ScreenKit::button(QStringLiteral("cmdPrevPage"), QStringLiteral("< Pre&vious"));
    m_next = ScreenKit::button(QStringLiteral("cmdNextPage"), QStringLiteral("&Next >"));
    m_pageLabel = new QLabel;
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setMinimumWidth(110);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    auto* zoomOut = ScreenKit::button(QStringLiteral("cmdZoomOut"), QStringLiteral("Zoom &Out"));
    auto* zoomIn = ScreenKit::button(QStringLiteral("cmdZoomIn"), QStringLiteral("Zoom &In"));
    auto* fitWidth = ScreenKit::button(QStringLiteral("cmdFitWidth"), QStringLiteral("Fit &Width"));
    auto* wholePage = ScreenKit::button(QStringLiteral("cmdWholePage"), QStringLiteral("Whole P&age"));
    auto* pages = new QHBoxLayout;
    pages->addWidget(m_previous);
    pages->addWidget(m_pageLabel);
    pages->addWidget(m_next);
    pages->addStretch();
    for (QPushButton* b : {zoomOut, zoomIn, fitWidth, wholePage})
        pages->addWidget(b);

    auto* print = ScreenKit::button(QStringLiteral("cmdPrint"), QStringLiteral("&Print..."));
    auto* close = ScreenKit::button(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    close->setDefault(true);
    // An empty holder with a zero-margin layout, first in the button row, so the buttons addButton
    // puts in it sit left of Print.
    m_extraButtons = new QWidget;
    auto* extras = new QHBoxLayout(m_extraButtons);
    extras->setContentsMargins(0, 0, 0, 0);
    // buttonRow begins with a stretch, so the row sits at the right.
    auto* buttons = ScreenKit::buttonRow({m_extraButtons, print, close});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    QPdfPageNavigator* navigator = m_view->pageNavigator();
    // Also refreshed when the page count changes, since the label and Next depend on it.
    connect(navigator, &QPdfPageNavigator::currentPageChanged, this, &PdfPreview::updatePageLabel);
    connect(m_document, &QPdfDocument::pageCountChanged, this, &PdfPreview::updatePageLabel);
    connect(m_previous, &QPushButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { zoomBy(1.25); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { zoomBy(0.8); });
    connect(fitWidth, &QPushButton::clicked, this, [this] { m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
    connect(wholePage, &QPushButton::clicked, this, [this] { m_view->setZoomMode(QPdfView::ZoomMode::FitInView); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // filePath is captured by value, so the click still has it after the constructor returns.
    connect(print, &QPushButton::clicked, this, [this, filePath] {
        if (m_printAction)
            m_printAction();
        else
            PdfPages::printAsking({filePath}, this);
    });
    // Sets the label and the two buttons before the first signal arrives.
    updatePageLabel();
    resize(760, 720);
}

QPushButton* PdfPreview::addButton(const QString& objectName, const QString& caption) {
    auto* b = ScreenKit::button(objectName, caption);
    m_extraButtons->layout()->addWidget(b);
    return b;
}

void PdfPreview::setPrintAction(std::function<void()> action) {
    m_printAction = std::move(action);
}

int PdfPreview::currentPage() const {
    return m_view->pageNavigator()->currentPage();
}

void PdfPreview::goToPage(int page) {
    // Out-of-range pages are ignored, so Previous on the first page and Next on the last do
    // nothing.
    if (page < 0 || page >= m_document->pageCount())
        return;
    // The jump keeps the current zoom factor.
    m_view->pageNavigator()->jump(page, QPointF(), m_view->zoomFactor());
    updatePageLabel();
}

void PdfPreview::updatePageLabel() {
    const int count = m_document->pageCount();
    const int page = currentPage();
    // Pages count from 0: page 2 of 5 shows "Page 3 of 5" and keeps Next enabled (3 < 5); with no
    // pages the label is empty and both buttons are off.
    m_pageLabel->setText(count > 0 ? QStringLiteral("Page %1 of %2").arg(page + 1).arg(count) : QString());
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < count);
}

void PdfPreview::zoomBy(double factor) {
    // From whatever the fitted zoom came to, so the first step does not jump.
    const double current = m_view->zoomFactor();
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    // Kept between 25% and 600%. Example: a fitted zoom of 0.9 goes to 1.125 on Zoom In, and a
    // zoom of 5.0 goes to 6.25, clamped to 6.0.
    m_view->setZoomFactor(std::clamp(current * factor, 0.25, 6.0));
}
