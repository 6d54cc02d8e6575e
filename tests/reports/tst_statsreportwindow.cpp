// The statistics report in the real program: the statistics page's report button opens the
// options dialog modally, Ok runs the report into the preview (whose "Save as PDF" writes the
// pages) or to the printer (a PDF offered when there is none), and the dialog keeps its options.
#include "base/settingsstore.h"
#include "db/dataset.h"
#include "reports/statisticsreportlayout.h"
#include "reports/statsreport.h"
#include "reports/statsreportoptions.h"
#include "statsdata.h"
#include "support/modal.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QMap>
#include <QPdfDocument>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <memory>

using fixtures::withModal;

namespace {

std::unique_ptr<WindowFixture> start() {
    return std::make_unique<WindowFixture>(QStringList{}, [](WindowFixture& f) {
        statsdata::makeStatsDatabase(f.file(QStringLiteral("data.vlm")));
        SettingsStore s;
        s.OpenKey(SettingsStore::DoctorKey, true);
        s.WriteString(QStringLiteral("Doc1"), QStringLiteral("Dr Smirnov"));
        s.WriteString(QStringLiteral("ActiveDoc"), QStringLiteral("0"));
        s.WriteString(QStringLiteral("Org"), QStringLiteral("City clinic"));
    });
}

TRepStatW* options() {
    return forms().RepStatW;
}

const report::Document& lastReport() {
    return forms().FKrvStat->LastDocument();
}

// Shows the statistics page of the current card and clicks its report button.
void clickReportButton(WindowFixture& f) {
    shell(f.w)->Activate(Page::Stats);
    QVERIFY(button(f.w, "ToolButton4")->isVisibleTo(f.w)); // the statistics tool bar is shown
    button(f.w, "ToolButton4")->click();
}

// Opens the options from the statistics page's button and presses Ok; `inPreview` runs with
// the preview window. Returns the class name of the window Ok opened ("" for none).
QString runFromButton(WindowFixture& f, const std::function<void(QDialog*)>& inPreview = {}) {
    QString opened;
    const bool shown = withModal([&] { clickReportButton(f); },
                                 [&](QDialog* d) {
                                     if (d != options()) return;
                                     withModal([&] { options()->Button1->click(); },
                                               [&](QDialog* p) {
                                                   opened = p->metaObject()->className();
                                                   if (inPreview) inPreview(p);
                                               });
                                 });
    return shown ? opened : QStringLiteral("no options dialog");
}

// The bars of the page model by their place in the row: the highest bar number of any row.
int highestBarNumber(const report::Document& doc) {
    int highest = 0;
    for (const report::Page& p : doc.pages)
        for (const report::TextItem& t : p.texts) {
            if (!(t.font.points == 8 && t.rect.left() == 4)) continue;
            const double top = t.rect.top() - 16;
            for (const report::BarItem& b : p.bars) {
                const double y = b.origin.y() - top;
                if (y >= 0 && y < report::kStatisticsRowHeight)
                    highest = qMax(highest, qRound((y - 2) / 6) + 1);
            }
        }
    return highest;
}

} // namespace

class StatsReportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // No printer: CUPS is asked at an address where no server listens, whatever the
        // machine has. Set before CUPS is first asked, which reads it once.
        qputenv("CUPS_SERVER", QByteArrayLiteral("/nonexistent/korvex-no-cups.sock"));
        QVERIFY(QPrinterInfo::defaultPrinter().isNull());
    }

    void optionsDialogAndItsDefaults() {
        auto f = start();
        TRepStatW* o = options();
        QVERIFY(o);
        QCOMPARE(o->windowTitle(), QStringLiteral("RepStatW"));
        QCOMPARE(o->size(), QSize(250, 242));
        QStringList captions;
        for (QAbstractButton* b : o->Kinds->buttons())
            captions << b->text();
        QCOMPARE(captions, (QStringList{"Full report   (by system)",
                                        "Report  (express) (by system)", "Full report "}));
        QCOMPARE(o->Kind(), 3);
        QVERIFY(o->ToScreen->isChecked());
        QCOMPARE(o->ToPrinter->text(), QStringLiteral("To  printer"));
        QCOMPARE(o->CheckBox1->text(), QStringLiteral("Symmetry graph"));
        QVERIFY(o->CheckBox1->isChecked());

        // the button opens it modally; Cancel runs nothing and the options stay
        o->Kinds->button(2)->setChecked(true);
        QVERIFY(withModal([&] { clickReportButton(*f); },
                          [&](QDialog* d) {
                              QCOMPARE(d, static_cast<QDialog*>(o));
                              QVERIFY(d->isModal());
                              o->Button2->click();
                              QVERIFY(!d->isVisible());
                          }));
        QVERIFY(lastReport().pages.isEmpty());
        QCOMPARE(o->Kind(), 5);
    }

    void okPreviewsTheCurrentPatientAndSavesAPdf() {
        auto f = start();
        QVERIFY(cardList(f->w)->setCurrentKey(9));
        options()->Kinds->button(0)->setChecked(true);
        const QString pdfPath = f->file(QStringLiteral("stats.pdf"));
        f->prompts.files = {pdfPath};
        const QString opened = runFromButton(*f, [](QDialog* p) {
            auto* save = p->findChild<QAction*>(QStringLiteral("SavePdf"));
            QVERIFY(save);
            save->trigger();
        });
        QCOMPARE(opened, QStringLiteral("QPrintPreviewDialog"));
        QVERIFY(!options()->isVisible()); // closed once the preview was
        const QStringList texts = lastReport().allTexts();
        QVERIFY(texts.contains(QStringLiteral("City clinic")));
        QVERIFY(texts.contains(QStringLiteral("Surname  : Zaitseva")));
        QVERIFY(texts.contains(QStringLiteral("Doctor : Dr Smirnov ( _________________ )")));
        QVERIFY(texts.contains(QStringLiteral("Immunity system"))); // kind 1: by system
        QCOMPARE(highestBarNumber(lastReport()), 10);

        QPdfDocument pdf;
        QCOMPARE(pdf.load(pdfPath), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), int(lastReport().pages.size()));
        QVERIFY(
            pdf.getAllText(0).text().simplified().contains(QStringLiteral("Surname : Zaitseva")));
        QCOMPARE(options()->Kind(), 1); // kept for the next use
    }

    // Five diagnoses, then two: the second report has bars 1 and 2 only; symmetry off makes
    // the left bars grow from the left.
    void nextPatientWithFewerDiagnoses() {
        auto f = start();
        QVERIFY(cardList(f->w)->setCurrentKey(5));
        QCOMPARE(runFromButton(*f), QStringLiteral("QPrintPreviewDialog"));
        QCOMPARE(highestBarNumber(lastReport()), 5);
        QVERIFY(cardList(f->w)->setCurrentKey(6));
        options()->CheckBox1->setChecked(false);
        QCOMPARE(runFromButton(*f), QStringLiteral("QPrintPreviewDialog"));
        QCOMPARE(highestBarNumber(lastReport()), 2);
        QVERIFY(lastReport().allTexts().contains(QStringLiteral("Surname  : Orlova")));
        // Ear Center's left bars, drawn from the left now
        QMap<int, report::BarItem> left;
        for (const report::Page& p : lastReport().pages)
            for (const report::TextItem& t : p.texts)
                if (t.text == QStringLiteral("Ear Center") && t.rect.left() == 4)
                    for (const report::BarItem& b : p.bars)
                        if (b.origin.x() == report::kStatisticsLeftBarX &&
                            b.origin.y() >= t.rect.top() - 16 && b.origin.y() < t.rect.top() + 48)
                            left.insert(qRound((b.origin.y() - t.rect.top() + 16 - 2) / 6) + 1, b);
        QCOMPARE(left.keys(), (QList<int>{1, 2}));
        for (int k = 1; k <= 2; ++k) {
            const int score = statsdata::leftScore(6, k, statsdata::kEarCenter);
            QCOMPARE(left[k].spans,
                     scorebar::statisticsReportSpans(score, scorebar::Direction::LeftToRight));
        }
        QVERIFY(statsdata::leftScore(6, 2, statsdata::kEarCenter) != 0); // the direction shows
    }

    void noPrinterOffersAPdf() {
        auto f = start();
        QVERIFY(cardList(f->w)->setCurrentKey(3));
        options()->ToPrinter->setChecked(true);
        const QString pdfPath = f->file(QStringLiteral("printed.pdf"));
        f->prompts.answers = {QMessageBox::Yes};
        f->prompts.files = {pdfPath};
        QVERIFY(withModal([&] { clickReportButton(*f); },
                          [&](QDialog*) { options()->Button1->click(); }));
        QCOMPARE(f->prompts.messages.size(), 1);
        QVERIFY(f->prompts.messages[0].text.contains(QStringLiteral("No printer")));
        QPdfDocument pdf;
        QCOMPARE(pdf.load(pdfPath), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), int(lastReport().pages.size()));
        QVERIFY(
            pdf.getAllText(0).text().simplified().contains(QStringLiteral("Surname : Sidorov")));
        QVERIFY(!options()->isVisible());
    }
};

QTEST_MAIN(StatsReportWindowTest)
#include "tst_statsreportwindow.moc"
