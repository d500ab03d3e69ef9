#pragma once

#include "core/AppError.h"
#include "reports/DocumentEngine.h"
#include "reports/MergePlan.h"
#include "reports/OdfDocument.h"

#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// A word processor that fills documents with the real filler (so a missing template or
// bookmark fails as it would) but prints and shows nothing: it records what was asked.
class RecordingEngine : public DocumentEngine {
public:
    RecordingEngine();

    QStringList calls;      // "open PLReport.fodt", "print PLReport.fodt", "saveAs _rpttmp.odt", "show ...", "close"
    QStringList printed;    // the file names of the documents printed, in order
    QStringList shown;      // the titles of the previews
    MergePlan applied;      // the steps applied to the document opened last
    QByteArray lastPrinted; // the flat XML of the document printed last
    std::optional<AppError> failPrint; // thrown by the next printOut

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
    QPrinter& printer() override { return m_printer; }
    QString workFolder() const override { return m_dir.path(); }
    void setPreviewOwner(QWidget* owner) override { previewOwner = owner; }
    QWidget* previewOwner = nullptr; // the window previews open in front of

private:
    QTemporaryDir m_dir;
    QPrinter m_printer;
    std::optional<OdfDocument> m_document;
};
