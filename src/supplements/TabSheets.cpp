#include "supplements/TabSheets.h"

#include "controls/ScreenKit.h"
#include "core/ErrorTrap.h"
#include "core/Files.h"
#include "core/Messages.h"
#include "core/Services.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("PDF.Bas");

// A tab sheet on screen, with its own print button.
class TabSheetWindow : public QDialog {
public:
    TabSheetWindow(PdfTabSheetOutput& out, const QString& filePath, QWidget* owner)
        : QDialog(owner), m_document(new QPdfDocument(this)) {
        setObjectName(QStringLiteral("frmPDF"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QFileInfo(filePath).fileName());
        m_document->load(filePath);
        auto* view = new QPdfView;
        view->setObjectName(QStringLiteral("pdfprinter"));
        view->setDocument(m_document);
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        auto* print = ScreenKit::button(QStringLiteral("cmdPrint"), QStringLiteral("&Print..."));
        auto* close = ScreenKit::button(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
        close->setDefault(true);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(view, 1);
        layout->addLayout(ScreenKit::buttonRow({print, close}));
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        connect(print, &QPushButton::clicked, this, [this, &out, filePath] { out.print({filePath}, true, this); });
        resize(720, 700);
    }

private:
    QPdfDocument* m_document;
};

} // namespace

void PdfTabSheetOutput::show(const QString& filePath, QWidget* owner) {
    auto* window = new TabSheetWindow(*this, filePath, owner);
    window->show();
}

std::optional<QString> PdfTabSheetOutput::print(const QStringList& filePaths, bool ask, QWidget* owner) {
    if (filePaths.isEmpty())
        return std::nullopt;
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return QStringLiteral("No printer is set up on this computer.");
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(300);
    if (ask) {
        QPrintDialog dialog(&printer, owner);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt; // the user chose not to print
    }
    return printTo(printer, filePaths);
}

std::optional<QString> PdfTabSheetOutput::printTo(QPrinter& printer, const QStringList& filePaths) {
    QPainter painter;
    bool firstPage = true;
    QStringList unreadable;
    for (const QString& path : filePaths) {
        QPdfDocument document;
        if (document.load(path) != QPdfDocument::Error::None || document.pageCount() == 0) {
            unreadable << QFileInfo(path).fileName();
            continue;
        }
        for (int page = 0; page < document.pageCount(); ++page) {
            if (firstPage) {
                if (!painter.begin(&printer))
                    return QStringLiteral("The printer could not be started.");
                firstPage = false;
            } else {
                printer.newPage();
            }
            // Rendered at the printer's resolution and fitted to its page, centred.
            const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
            const QSizeF points = document.pagePointSize(page);
            const double scale = std::min(area.width() / points.width(), area.height() / points.height());
            const QSize pixels = (points * scale).toSize();
            const QImage image = document.render(page, pixels);
            const QPointF at((area.width() - pixels.width()) / 2.0, (area.height() - pixels.height()) / 2.0);
            painter.drawImage(at, image);
        }
    }
    if (!firstPage)
        painter.end();
    if (!unreadable.isEmpty())
        return QStringLiteral("These tab sheets could not be read: %1.").arg(unreadable.join(QStringLiteral(", ")));
    return std::nullopt;
}

namespace TabSheets {

QString folder(const QString& programFolder) {
    const QString found = Files::findNoCase(programFolder, QStringLiteral("Tabsheets"));
    return found.isEmpty() ? QDir(programFolder).filePath(QStringLiteral("Tabsheets")) : found;
}

QStringList list(const QString& programFolder) {
    QDir dir(folder(programFolder));
    QStringList names = dir.entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    return names;
}

std::optional<QString> pathFor(const QString& programFolder, const QString& name) {
    if (!isPlainName(name))
        return std::nullopt;
    const QString found = Files::findNoCase(folder(programFolder), name.trimmed());
    if (found.isEmpty() || !QFileInfo(found).isFile())
        return std::nullopt;
    return found;
}

namespace {

QString missingMessage(const QStringList& names) {
    if (names.size() == 1)
        return QStringLiteral("The tab sheet \"%1\" is not in the Tabsheets folder.").arg(names.first());
    return QStringLiteral("These tab sheets are not in the Tabsheets folder: %1.").arg(names.join(QStringLiteral(", ")));
}

} // namespace

void ShowPDF(Services& s, TabSheetOutput& out, const QString& name, QWidget* owner) {
    ErrorTrap::guard(s, kModule, QStringLiteral("ShowPDF"), [&] {
        if (name.trimmed().isEmpty())
            return;
        const std::optional<QString> path = pathFor(s.ProgramFolder, name);
        if (!path) {
            s.messages.show(missingMessage({name}), ErrorTrap::ProductTitle, MsgIcon::Information);
            return;
        }
        out.show(*path, owner);
    });
}

void PrintPDF(Services& s, TabSheetOutput& out, const QStringList& names, bool ask, QWidget* owner) {
    ErrorTrap::guard(s, kModule, QStringLiteral("PrintPDF"), [&] {
        QStringList paths;
        QStringList missing;
        for (const QString& name : names) {
            if (name.trimmed().isEmpty())
                continue;
            if (const std::optional<QString> path = pathFor(s.ProgramFolder, name))
                paths << *path;
            else
                missing << name;
        }
        if (!missing.isEmpty())
            s.messages.show(missingMessage(missing), ErrorTrap::ProductTitle, MsgIcon::Information);
        if (const std::optional<QString> problem = out.print(paths, ask, owner))
            s.messages.show(*problem, ErrorTrap::ProductTitle, MsgIcon::Information);
    });
}

} // namespace TabSheets
