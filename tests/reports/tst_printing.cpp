// Printing both reports on a real CUPS queue: a private cupsd with its own configuration folder
// and socket, started and stopped here through scripts/private-cups.sh, whose queue writes each
// job to a file that is read back as a PDF. A stopped queue, a queue that rejects jobs and a job
// that cannot be written are each told to the doctor, with the PDF offered instead.
#include "reportdata.h"
#include "reports/diagnosisreport.h"
#include "reports/statsreport.h"
#include "support/modal.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPdfDocument>
#include <QPrinterInfo>
#include <QProcess>
#include <QTest>
#include <memory>

namespace {

const QString kQueue = QStringLiteral("KorvexTest");

// The server's folder; its socket is set as CUPS_SERVER before anything asks CUPS.
QString& serverDir() {
    static QString dir;
    return dir;
}

QString script() {
    return QStringLiteral(KORVEX_SOURCE_DIR "/scripts/private-cups.sh");
}

// Runs a program to its end; its exit code and what it printed.
QPair<int, QString> runProgram(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {-1, QStringLiteral("did not finish: ") + program};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAll())};
}

QStringList jobFiles() {
    return QDir(serverDir() + QStringLiteral("/out"))
        .entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
}

std::unique_ptr<WindowFixture> start() {
    return std::make_unique<WindowFixture>(QStringList{}, [](WindowFixture& f) {
        reportdata::makeReportDatabase(f.file(QStringLiteral("data.vlm")));
    });
}

void printDiagnosisReport() {
    forms().FKrvReport->Report(1, 1, 1, QStringLiteral("City clinic"), QStringLiteral("Dr Smirnov"),
                               true, true, true, false, false, true);
}
// The diagnosis report shown on screen, printed from the preview's tool bar on the default
// printer as the print dialog offers it. False when the preview or its print dialog did not show.
bool printFromPreview() {
    bool printed = false;
    const bool previewed = fixtures::withModal(
        [] {
            forms().FKrvReport->Report(1, 1, 1, QStringLiteral("City clinic"),
                                       QStringLiteral("Dr Smirnov"), false, true, true, false,
                                       false, true);
        },
        [&](QDialog* preview) {
            QAction* print = nullptr;
            for (QAction* a : preview->findChildren<QAction*>())
                if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
                    print = a;
            if (!print) return;
            printed = fixtures::withModal([print] { print->trigger(); },
                                          [](QDialog* dialog) { dialog->accept(); });
        });
    return previewed && printed;
}
void printStatisticsReport() {
    forms().FKrvStat->Report(1, 5, QStringLiteral("City clinic"), QStringLiteral("Dr Smirnov"),
                             true, true);
}

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT

    void queueCommand(const char* program) {
        const auto [rc, out] = runProgram(QLatin1String(program), {kQueue});
        QVERIFY2(rc == 0, qPrintable(QLatin1String(program) + QLatin1Char(' ') + out));
    }

    // Waits until the queue has written one more job than `before`; its text, page by page.
    QStringList nextJob(int before, int* pages) {
        const bool written = QTest::qWaitFor([&] { return jobFiles().size() > before; }, 30000);
        if (!written) return {QStringLiteral("no job was written")};
        QPdfDocument pdf;
        const QString path = serverDir() + QStringLiteral("/out/") + jobFiles().last();
        if (pdf.load(path) != QPdfDocument::Error::None) return {QStringLiteral("not a PDF")};
        QStringList text;
        for (int i = 0; i < pdf.pageCount(); ++i)
            text << pdf.getAllText(i).text().simplified();
        *pages = pdf.pageCount();
        return text;
    }

private slots:
    void initTestCase() {
        // the server goes with this process, also when it dies before its clean-up
        const auto [rc, out] = runProgram(
            QStringLiteral("bash"), {script(), QStringLiteral("start"), serverDir(), kQueue,
                                     QString::number(QCoreApplication::applicationPid())});
        QVERIFY2(rc == 0, qPrintable(out));
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        QCOMPARE(printer.printerName(), kQueue);
    }
    void cleanupTestCase() {
        const auto [rc, out] =
            runProgram(QStringLiteral("bash"), {script(), QStringLiteral("stop"), serverDir()});
        QVERIFY2(rc == 0, qPrintable(out));
    }

    // Both reports reach the queue whole: every page, with the patient's texts.
    void bothReportsPrint() {
        auto f = start();
        int pages = 0;
        const int before = int(jobFiles().size());
        printDiagnosisReport();
        QStringList text = nextJob(before, &pages);
        QCOMPARE(pages, int(forms().FKrvReport->LastDocument().pages.size()));
        QVERIFY2(text.first().contains(QStringLiteral("Surname : Ivanova")), qPrintable(text.first()));
        QVERIFY(text.join(QLatin1Char(' ')).contains(QStringLiteral("Doctor: Dr Smirnov")));

        printStatisticsReport();
        text = nextJob(before + 1, &pages);
        QCOMPARE(pages, int(forms().FKrvStat->LastDocument().pages.size()));
        QVERIFY2(text.first().contains(QStringLiteral("ГОД РОЖДЕНИЯ : 1971")),
                 qPrintable(text.first()));
        QVERIFY(f->prompts.messages.isEmpty());
    }

    // A queue that would not print the report now says so, and offers the PDF; nothing is
    // left in the queue to come out some day later.
    void refusalsAreToldWithThePdfOffered_data() {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("resume");
        QTest::addColumn<QString>("told");
        QTest::newRow("stopped queue") << "cupsdisable" << "cupsenable" << "is stopped";
        QTest::newRow("queue rejecting jobs") << "cupsreject" << "cupsaccept"
                                              << "does not accept jobs";
    }
    void refusalsAreToldWithThePdfOffered() {
        QFETCH(QString, stop);
        QFETCH(QString, resume);
        QFETCH(QString, told);
        auto f = start();
        queueCommand(qPrintable(stop));
        const int before = int(jobFiles().size());
        const QString pdfPath = f->file(QStringLiteral("instead.pdf"));
        f->prompts.answers = {QMessageBox::Yes, QMessageBox::No};
        f->prompts.files = {pdfPath};
        printDiagnosisReport();
        printStatisticsReport(); // answered No: nothing written
        queueCommand(qPrintable(resume));

        QCOMPARE(f->prompts.messages.size(), 2);
        for (const auto& m : f->prompts.messages) {
            QVERIFY2(m.text.contains(QStringLiteral("\"KorvexTest\" ") + told), qPrintable(m.text));
            QVERIFY(m.text.contains(QStringLiteral("Save the report as a PDF file instead?")));
        }
        QPdfDocument pdf;
        QCOMPARE(pdf.load(pdfPath), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), int(forms().FKrvReport->LastDocument().pages.size()));
        QCOMPARE(QDir(f->dir.path()).entryList({QStringLiteral("*.pdf")}).size(), 1);
        // nothing reached the queue, and once resumed it prints again
        QTest::qWait(300);
        QCOMPARE(int(jobFiles().size()), before);
        int pages = 0;
        printDiagnosisReport();
        QVERIFY(nextJob(before, &pages).first().contains(QStringLiteral("Surname : Ivanova")));
    }

    // The preview's own print command on a stopped queue: told as by the print command, and
    // nothing waits in the queue to come out later; once resumed, the same command prints.
    void previewPrintOnStoppedQueueIsTold() {
        auto f = start();
        queueCommand("cupsdisable");
        f->prompts.answers = {QMessageBox::No};
        const int before = int(jobFiles().size());
        QVERIFY(printFromPreview());
        queueCommand("cupsenable");
        QCOMPARE(f->prompts.messages.size(), 1);
        QVERIFY2(f->prompts.messages[0].text.contains(QStringLiteral("\"KorvexTest\" is stopped")),
                 qPrintable(f->prompts.messages[0].text));
        QCOMPARE(runProgram(QStringLiteral("lpstat"), {QStringLiteral("-o"), kQueue}).second,
                 QString());
        QTest::qWait(300);
        QCOMPARE(int(jobFiles().size()), before);

        QVERIFY(printFromPreview());
        int pages = 0;
        QVERIFY(nextJob(before, &pages).first().contains(QStringLiteral("Surname : Ivanova")));
        QCOMPARE(pages, int(forms().FKrvReport->LastDocument().pages.size()));
        QCOMPARE(f->prompts.messages.size(), 1);
    }

    // The job's file cannot be made (the temporary folder is a file): told, PDF offered.
    void unwritableJobIsTold() {
        auto f = start();
        const QByteArray tmp = qgetenv("TMPDIR");
        QFile notAFolder(f->file(QStringLiteral("not-a-folder")));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        qputenv("TMPDIR", notAFolder.fileName().toLocal8Bit());
        f->prompts.answers = {QMessageBox::No};
        const int before = int(jobFiles().size());
        printDiagnosisReport();
        if (tmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmp);
        QCOMPARE(f->prompts.messages.size(), 1);
        QVERIFY2(f->prompts.messages[0].text.startsWith(
                     QStringLiteral("The report could not be printed on \"KorvexTest\".")),
                 qPrintable(f->prompts.messages[0].text));
        QCOMPARE(int(jobFiles().size()), before);
    }
};

int main(int argc, char** argv) {
    // CUPS reads the server's address once, at its first use: set it before anything can ask.
    // A socket's path is short (108 bytes): a long temporary folder falls back to /tmp.
    const QString temp = QDir::tempPath().size() > 60 ? QStringLiteral("/tmp") : QDir::tempPath();
    serverDir() = temp + QStringLiteral("/korvex-cups-%1").arg(getpid());
    qputenv("CUPS_SERVER", (serverDir() + QStringLiteral("/cups.sock")).toLocal8Bit());
    QApplication app(argc, argv);
    PrintingTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    const int rc = QTest::qExec(&tc, argc, argv);
    QDir(serverDir()).removeRecursively();
    return rc;
}
#include "tst_printing.moc"
