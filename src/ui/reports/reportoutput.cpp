#include "reports/reportoutput.h"

#include "base/commandboundary.h"
#include "base/korvexerror.h"
#include "reports/pagepainter.h"
#include "shell/prompts.h"

#include <QAction>
#include <QDir>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QToolBar>

#ifdef KORVEX_HAVE_CUPS
#include <QCoreApplication>
#include <cups/cups.h>
#endif

namespace reportoutput {

namespace {
// Paints every page; false when the device could not be opened or not finished, that is when
// nothing (or not all) reached the printer.
bool paintOn(QPrinter& printer, const report::Document& doc) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    report::paintDocument(painter, printer, doc);
    return painter.end();
}

// Tells the doctor why the report did not print and offers the pages as a PDF file instead.
void offerPdf(const QString& why, const report::Document& doc, const QString& title,
              QWidget* parent) {
    if (AskYesNo(QCoreApplication::translate("Reports", "Report"),
                 why + QCoreApplication::translate("Reports",
                                                   "\n\nSave the report as a PDF file instead?"),
                 parent))
        SavePdf(doc, title, parent);
}

QString printerFailure(const QString& printer) {
    return QCoreApplication::translate("Reports", "The report could not be printed on \"%1\".")
        .arg(printer);
}

#ifdef KORVEX_HAVE_CUPS
// The printer's state as CUPS has it: empty when it takes jobs and prints them, else why not.
// A stopped queue would keep the report and print it some day later, when nobody expects it.
QString cupsRefusal(const QString& name) {
    // A name of Qt's is "queue" or "queue/instance".
    const QByteArray queue = name.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray instance = name.section(QLatin1Char('/'), 1).toLocal8Bit();
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                      instance.isEmpty() ? nullptr : instance.constData());
    if (!d)
        return QCoreApplication::translate("Reports", "The printer \"%1\" cannot be reached: %2")
            .arg(name, QString::fromLocal8Bit(cupsLastErrorString()));
    const auto option = [d](const char* key) {
        return QString::fromLocal8Bit(cupsGetOption(key, d->num_options, d->options));
    };
    QString refusal;
    const QString reason = option("printer-state-message");
    if (option("printer-state") == QLatin1String("5")) // IPP_PSTATE_STOPPED
        refusal = QCoreApplication::translate(
                      "Reports", "The printer \"%1\" is stopped, so the report was not sent "
                                 "to it.")
                      .arg(name);
    else if (option("printer-is-accepting-jobs") == QLatin1String("false"))
        refusal = QCoreApplication::translate(
                      "Reports", "The printer \"%1\" does not accept jobs, so the report was "
                                 "not sent to it.")
                      .arg(name);
    if (!refusal.isEmpty() && !reason.isEmpty()) refusal += QLatin1Char(' ') + reason;
    cupsFreeDests(1, d);
    return refusal;
}

// What the print dialog asked for beyond the printer, as CUPS job options: the number of
// copies and a range of pages.
QList<QPair<QByteArray, QByteArray>> jobOptions(const QPrinter& printer) {
    QList<QPair<QByteArray, QByteArray>> options;
    if (printer.copyCount() > 1) options.append({"copies", QByteArray::number(printer.copyCount())});
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        options.append({"page-ranges", QByteArray::number(printer.fromPage()) + '-' +
                                           QByteArray::number(qMax(printer.fromPage(),
                                                                   printer.toPage()))});
    return options;
}

// The preview draws its pages on a picture engine; any other native engine is the preview's
// print command on the printer chosen in its print dialog.
bool printsOnPaper(QPrinter& printer) {
    return printer.outputFormat() == QPrinter::NativeFormat && printer.paintEngine() &&
           printer.paintEngine()->type() != QPaintEngine::Picture;
}

// Sends the pages to a CUPS queue as one PDF job. Qt's own CUPS printing drops the answer of
// the server; this keeps it, so that a refused job is told, not lost. Empty when sent.
QString printWithCups(const QString& printer, const report::Document& doc, const QString& title,
                      const QList<QPair<QByteArray, QByteArray>>& options = {}) {
    if (const QString refusal = cupsRefusal(printer); !refusal.isEmpty()) return refusal;
    QTemporaryDir spool;
    if (!spool.isValid()) return printerFailure(printer) + QLatin1Char(' ') + spool.errorString();
    const QString file = spool.filePath(QStringLiteral("report.pdf"));
    try {
        report::writePdf(doc, file, title);
    } catch (const KorvexError& e) {
        return printerFailure(printer) + QLatin1Char(' ') + e.message();
    }
    int count = 0;
    cups_option_t* given = nullptr;
    for (const auto& [name, value] : options)
        count = cupsAddOption(name.constData(), value.constData(), count, &given);
    const int job = cupsPrintFile(printer.section(QLatin1Char('/'), 0, 0).toLocal8Bit().constData(),
                                  QFile::encodeName(file).constData(),
                                  title.toLocal8Bit().constData(), count, given);
    cupsFreeOptions(count, given);
    if (job == 0)
        return QCoreApplication::translate("Reports", "The printer \"%1\" refused the report: %2")
            .arg(printer, QString::fromLocal8Bit(cupsLastErrorString()));
    return QString();
}
#endif
} // namespace

bool SavePdf(const report::Document& doc, const QString& title, QWidget* parent) {
    const QString file = Prompts::instance().saveFileName(
        parent, QCoreApplication::translate("Reports", "Save the report as PDF"), QString(),
        QCoreApplication::translate("Reports", "PDF files (*.pdf)"), QStringLiteral("pdf"));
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
    // The preview paints its pages and, from its print command, the printer's.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* p) {
#ifdef KORVEX_HAVE_CUPS
        // The print command goes the way of Print: a queue that would keep the report (a
        // stopped printer) is told now, instead of printing it some day later.
        if (printsOnPaper(*p)) {
            if (const QString failure = printWithCups(p->printerName(), doc, title, jobOptions(*p));
                !failure.isEmpty())
                offerPdf(failure, doc, title, &dialog);
            return;
        }
#endif
        if (!paintOn(*p, doc) && p->outputFormat() == QPrinter::NativeFormat)
            offerPdf(printerFailure(p->printerName()), doc, title, &dialog);
    });
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* save = bar->addAction(QCoreApplication::translate("Reports", "Save as PDF"));
        save->setObjectName(QStringLiteral("SavePdf"));
        CommandBoundary::Connect(save, &QAction::triggered, &dialog,
                                 [&] { SavePdf(doc, title, &dialog); });
    }
    dialog.exec();
}

void Print(const report::Document& doc, const QString& title, QWidget* parent) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (AskYesNo(QCoreApplication::translate("Reports", "Report"),
                     QCoreApplication::translate(
                         "Reports", "No printer is installed. Save the report as a PDF file "
                                    "instead?"),
                     parent))
            SavePdf(doc, title, parent);
        return;
    }
#ifdef KORVEX_HAVE_CUPS
    if (const QString failure = printWithCups(info.printerName(), doc, title); !failure.isEmpty())
        offerPdf(failure, doc, title, parent);
#else
    QPrinter printer(info, QPrinter::HighResolution);
    report::setUpDevice(printer);
    printer.setDocName(title);
    printer.setCopyCount(1);
    printer.setPrintRange(QPrinter::AllPages);
    if (!paintOn(printer, doc)) offerPdf(printerFailure(info.printerName()), doc, title, parent);
#endif
}

} // namespace reportoutput
