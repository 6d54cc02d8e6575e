#include "reports/reportoutput.h"

#include "base/commandboundary.h"
#include "reports/pagepainter.h"
#include "shell/prompts.h"

#include <QAction>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

namespace reportoutput {

namespace {
void paintOn(QPrinter& printer, const report::Document& doc) {
    QPainter painter;
    if (!painter.begin(&printer)) return; // the printer system reports its own failure
    report::paintDocument(painter, printer, doc);
    painter.end();
}
} // namespace

bool SavePdf(const report::Document& doc, const QString& title, QWidget* parent) {
    const QString file = Prompts::instance().saveFileName(
        parent, QStringLiteral("Save the report as PDF"), QString(),
        QStringLiteral("PDF files (*.pdf)"), QStringLiteral("pdf"));
    if (file.isEmpty()) return false;
    report::writePdf(doc, file, title);
    return true;
}

void Preview(const report::Document& doc, const QString& title, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    report::setUpDevice(printer);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&doc](QPrinter* p) { paintOn(*p, doc); });
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* save = bar->addAction(QStringLiteral("Save as PDF"));
        save->setObjectName(QStringLiteral("SavePdf"));
        CommandBoundary::Connect(save, &QAction::triggered, &dialog,
                                 [&] { SavePdf(doc, title, &dialog); });
    }
    dialog.exec();
}

void Print(const report::Document& doc, const QString& title, QWidget* parent) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (AskYesNo(QStringLiteral("Report"),
                     QStringLiteral("No printer is installed. Save the report as a PDF file "
                                    "instead?"),
                     parent))
            SavePdf(doc, title, parent);
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    report::setUpDevice(printer);
    printer.setDocName(title);
    printer.setCopyCount(1);
    printer.setPrintRange(QPrinter::AllPages);
    paintOn(printer, doc);
}

} // namespace reportoutput
