// The report windows in the real program: the report settings and the doctor's name dialog
// against the settings file, and the Report command through its options dialog to the preview,
// the "Save as PDF" of the preview and the PDF offered when no printer is installed.
#include "base/settingsstore.h"
#include "db/dataset.h"
#include "reportdata.h"
#include "reports/diagnosisreport.h"
#include "reports/doctorname.h"
#include "reports/reportoptions.h"
#include "reports/reportsettings.h"
#include "support/modal.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfDocument>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using fixtures::withModal;

namespace {

using Values = QList<QPair<QString, QString>>;

// A program whose settings already hold these doctor values, on the report test database.
std::unique_ptr<WindowFixture> startWith(const Values& doctorValues) {
    // The values are captured by copy, so the callback does not depend on the caller's temporary
    // list. The database and the doctor values are written through the fixture's own callback,
    // because the windows read their settings while the program starts.
    return std::make_unique<WindowFixture>(QStringList{}, [doctorValues](WindowFixture& f) {
        reportdata::makeReportDatabase(f.file(QStringLiteral("data.vlm")));
        SettingsStore s;
        s.OpenKey(SettingsStore::DoctorKey, true);
        for (const auto& [name, value] : doctorValues)
            s.WriteString(name, value);
    });
}

// Opens a store of its own on each call, so the tests see what was written to the settings and not
// what the window still holds in memory.
QString doctorSetting(const QString& name) {
    SettingsStore s;
    s.OpenKey(SettingsStore::DoctorKey, true);
    return s.ReadString(name);
}

QStringList listed(const TFileOption* f) {
    return f->Doctors();
}

// Looked up anew on each call: after the forms are destroyed and created again, a pointer kept
// from before no longer belongs to the current window.
TFileOption* settingsWindow() {
    return forms().FileOption;
}

// Types `name` into the doctor's name dialog that `open` shows, and presses Ok.
bool enterName(const std::function<void()>& open, const QString& name) {
    // Returns the result of withModal, which callers check to prove that a dialog really came up.
    // A failing QVERIFY in here leaves just the lambda, not the calling test.
    return withModal(open, [&](QDialog* d) {
        auto* fio = qobject_cast<TFIO*>(d);
        QVERIFY(fio);
        fio->Edit1->setText(name);
        fio->Button1->click();
    });
}

} // namespace

// The test functions that need a program start one of their own with startWith, so the settings
// each one begins with are listed at its top.
class ReportWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // No printer: CUPS is asked at an address where no server listens, whatever the
        // machine has (the printing test has a server of its own). Set before CUPS is first
        // asked, which reads it once.
        qputenv("CUPS_SERVER", QByteArrayLiteral("/nonexistent/korvex-no-cups.sock"));
        // noPrinterOffersAPdf depends on this. When initTestCase fails, QTest runs none of the
        // test functions, so a machine that still reports a printer is noticed here first.
        QVERIFY(QPrinterInfo::defaultPrinter().isNull());
    }

    void loadClosesUpEmptySlotsAndOkWritesThemInOrder() {
        // ActiveDoc counts in the closed-up list, not in the slots: with Doc2 empty the list is Dr
        // A (0) and Dr C (1), so the stored 1 means Dr C although that name sits in Doc3.
        auto f = startWith({{"Doc1", "Dr A"}, {"Doc2", ""}, {"Doc3", "Dr C"}, {"ActiveDoc", "1"}});
        TFileOption* s = settingsWindow();
        QCOMPARE(listed(s), (QStringList{"Dr A", "Dr C"}));
        QCOMPARE(s->Edit2->text(), QStringLiteral("Dr C"));
        QCOMPARE(s->ListBox1->currentRow(), 1);
        // N38 shows this window
        QVERIFY(withModal([&] { invoke(f->w, "N38Click"); },
                          [&](QDialog* d) {
                              // The dialog on screen must be the very object held in forms(), or
                              // the checks made on s would look at another window.
                              QCOMPARE(d, static_cast<QDialog*>(s));
                              s->Button1->click();
                          }));
        // Ok writes five slots. Dr C moves from Doc3 to Doc2, and the slots after the last name
        // must read empty, otherwise the old Doc3 would bring Dr C back a second time at the next
        // start.
        const QStringList expected{"Dr A", "Dr C", "", "", ""};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(doctorSetting(QStringLiteral("Doc%1").arg(i + 1)), expected[i]);
        // The index needs no change when the slots close up, since 1 already meant Dr C in the
        // closed-up list.
        QCOMPARE(doctorSetting("ActiveDoc"), QStringLiteral("1"));
    }

    void activeIndexOutsideTheListMakesTheFirstActive_data() {
        QTest::addColumn<QString>("stored");
        // Two names give the indexes 0 and 1, so 2 is the first value past the end, even though
        // the second name is stored in slot 4.
        QTest::newRow("past the end") << "2";
        QTest::newRow("negative") << "-1";
        QTest::newRow("not a number") << "x";
    }
    void activeIndexOutsideTheListMakesTheFirstActive() {
        QFETCH(QString, stored);
        // Doc1 and Doc4 leave a gap on purpose: an index checked against slot numbers instead of
        // the closed-up list would let 2 through.
        auto f = startWith({{"Doc1", "Dr A"}, {"Doc4", "Dr D"}, {"ActiveDoc", stored}});
        QCOMPARE(settingsWindow()->Edit2->text(), QStringLiteral("Dr A"));
        QCOMPARE(settingsWindow()->ActiveDoc, 0);
    }

    void firstStartAddsADoctor() {
        {
            auto f = startWith({});
            TFileOption* s = settingsWindow();
            QVERIFY(listed(s).isEmpty());
            QVERIFY(s->Edit2->text().isEmpty());
            // Button4 opens the name dialog, so the click has to run inside enterName, which fills
            // the dialog in while the click is still being handled.
            QVERIFY(enterName([&] { s->Button4->click(); }, QStringLiteral("Dr One")));
            QCOMPARE(listed(s), QStringList{"Dr One"});
            // with nobody receiving, the name added receives, without a click in the list
            QCOMPARE(s->DoctorText(), QStringLiteral("Dr One"));
            QCOMPARE(s->ActiveDoc, 0);
            QCOMPARE(s->ListBox1->currentRow(), 0);
            // a second name leaves the receiving doctor as is
            QVERIFY(enterName([&] { s->Button4->click(); }, QStringLiteral("Dr Two")));
            QCOMPARE(s->DoctorText(), QStringLiteral("Dr One"));
            // The handler is called directly because the window is not open here; the values must
            // reach the settings all the same.
            s->Button1Click();
            QCOMPARE(doctorSetting("Doc1"), QStringLiteral("Dr One"));
            QCOMPARE(doctorSetting("Doc2"), QStringLiteral("Dr Two"));
            QCOMPARE(doctorSetting("ActiveDoc"), QStringLiteral("0"));
        }
    }

    void nextStartAfterFirstStartMakesTheOnlyNameActive() {
        // An index of 1 with a single name is past the end, so the load falls back to index 0
        // instead of leaving the doctor field empty.
        auto f = startWith({{"Doc1", "Dr One"}, {"ActiveDoc", "1"}});
        QCOMPARE(settingsWindow()->Edit2->text(), QStringLiteral("Dr One"));
    }

    // The settings have five slots, Doc1 to Doc5, so a sixth name would have no place to be
    // stored.
    void fiveNamesMakeNewDoctorUnavailable() {
        auto f = startWith({{"Doc1", "A"},
                            {"Doc2", "B"},
                            {"Doc3", "C"},
                            {"Doc4", "D"},
                            {"Doc5", "E"},
                            {"ActiveDoc", "3"}});
        TFileOption* s = settingsWindow();
        QVERIFY(!s->Button4->isEnabled());
        // The index starts at 0, so the stored 3 is the fourth name, D. Loading also selects that
        // row, which is why the deletion below takes D without a click in the list.
        QCOMPARE(s->Edit2->text(), QStringLiteral("D"));
        // Delete asks; Yes removes the selected name, makes the first active, New available
        f->prompts.answers = {QMessageBox::Yes};
        // The answer must be queued before the click, because the question is asked and answered
        // while the click is being handled.
        s->Button3->click();
        QCOMPARE(f->prompts.messages.size(), 1);
        QCOMPARE(f->prompts.messages[0].caption, QStringLiteral("Doctor removal"));
        QCOMPARE(f->prompts.messages[0].text, QStringLiteral("Remuve dortor?"));
        QCOMPARE(f->prompts.messages[0].kind, Prompts::Kind::Question);
        QCOMPARE(listed(s), (QStringList{"A", "B", "C", "E"}));
        QVERIFY(s->Button4->isEnabled());
        QCOMPARE(s->ActiveDoc, 0);
        QCOMPARE(s->Edit2->text(), QStringLiteral("A"));
        QCOMPARE(s->ListBox1->currentRow(), 0);
        // adding the fifth again makes it unavailable
        QVERIFY(enterName([&] { s->Button4->click(); }, QStringLiteral("F")));
        // Four names were left after the deletion, and F makes five again.
        QVERIFY(!s->Button4->isEnabled());
        // No removes nothing
        f->prompts.answers = {QMessageBox::No};
        s->Button3->click();
        QCOMPARE(listed(s).size(), 5);
    }

    void deleteWithoutSelectionOnlyMakesTheFirstActive() {
        auto f = startWith({{"Doc1", "A"}, {"Doc2", "B"}, {"ActiveDoc", "1"}});
        TFileOption* s = settingsWindow();
        // Loading selects the active row, so the selection has to be taken away by hand. Both the
        // current row and the selection are cleared, as a list widget keeps them separately.
        s->ListBox1->setCurrentRow(-1);
        s->ListBox1->clearSelection();
        f->prompts.answers = {QMessageBox::Yes};
        s->Button3->click();
        // Even with Yes nothing is removed, yet the active doctor still moves from index 1 to
        // index 0.
        QCOMPARE(listed(s), (QStringList{"A", "B"}));
        QCOMPARE(s->Edit2->text(), QStringLiteral("A"));
        QCOMPARE(s->ActiveDoc, 0);
        // Edit without a selection does nothing (no dialog)
        s->ListBox1->setCurrentRow(-1);
        // withModal returns false when no dialog came up, which is the expected outcome here.
        QVERIFY(!withModal([&] { s->Button5->click(); }, [](QDialog*) {}));
    }

    void deletingTheLastNameEmptiesTheField() {
        auto f = startWith({{"Doc1", "A"}, {"ActiveDoc", "0"}});
        TFileOption* s = settingsWindow();
        s->ListBox1->setCurrentRow(0);
        // Enter alone would keep the name: removing one asks for Yes.
        s->Button3->click();
        QCOMPARE(listed(s), QStringList{QStringLiteral("A")});
        QCOMPARE(f->prompts.messages.last().defaultButton, QMessageBox::No);
        f->prompts.answers = {QMessageBox::Yes};
        s->Button3->click();
        QVERIFY(listed(s).isEmpty());
        QVERIFY(s->Edit2->text().isEmpty());
    }

    void emptyNameIsStoredAsAnEmptySlotAndDroppedAtTheNextStart() {
        {
            auto f = startWith({{"Doc1", "A"}, {"ActiveDoc", "0"}});
            TFileOption* s = settingsWindow();
            // An empty name is accepted and takes a place in the list, so B becomes the third
            // entry and goes to Doc3 on Ok, with Doc2 left empty between them.
            QVERIFY(enterName([&] { s->Button4->click(); }, QString()));
            QVERIFY(enterName([&] { s->Button4->click(); }, QStringLiteral("B")));
            QCOMPARE(listed(s), (QStringList{"A", "", "B"}));
            s->Button1->click();
            QCOMPARE(doctorSetting("Doc2"), QString());
            QCOMPARE(doctorSetting("Doc3"), QStringLiteral("B"));
            // the same settings at the next start
            DestroyForms();
            CreateForms();
            // The fixture still points at the main window from before, so it is given the new one.
            // The variable s is out of date for the same reason, and the check below asks
            // settingsWindow() again.
            f->w = forms().Form1;
            QCOMPARE(listed(settingsWindow()), (QStringList{"A", "B"}));
        }
    }

    void listClickMakesTheDoctorActive() {
        auto f = startWith({{"Doc1", "A"}, {"Doc2", "B"}, {"ActiveDoc", "0"}});
        TFileOption* s = settingsWindow();
        // The window has to be shown first: the list lays out its rows for a real size, and the
        // click is aimed at the rectangle of the second row.
        s->show();
        const QRect second = s->ListBox1->visualItemRect(s->ListBox1->item(1));
        // The row rectangle is in viewport coordinates, so the click goes to the viewport and not
        // to the list widget itself.
        QTest::mouseClick(s->ListBox1->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(s->Edit2->text(), QStringLiteral("B"));
        QCOMPARE(s->ActiveDoc, 1);
        s->hide();
    }

    // Editing a name and cancelling: the report uses the new name, the store keeps the old.
    void cancelKeepsChangesForTheRunWithoutWriting() {
        auto f = startWith({{"Doc1", "Dr Old"}, {"ActiveDoc", "0"}, {"Org", "Clinic"}});
        TFileOption* s = settingsWindow();
        QVERIFY(withModal([&] { invoke(f->w, "N38Click"); },
                          [&](QDialog*) {
                              s->ListBox1->setCurrentRow(0);
                              // The name dialog opens on top of the settings window, so two modal
                              // loops are nested here. Button5 edits the selected row, which is
                              // why the row is set first.
                              QVERIFY(enterName([&] { s->Button5->click(); },
                                                QStringLiteral("Dr New")));
                              QCOMPARE(s->Edit2->text(), QStringLiteral("Dr New"));
                              s->Edit1->setText(QStringLiteral("Other clinic"));
                              // Button6 closes the window without writing. The store must keep
                              // both old values, while the form's fields keep the new ones for the
                              // report below.
                              s->Button6->click();
                          }));
        QCOMPARE(doctorSetting("Doc1"), QStringLiteral("Dr Old"));
        QCOMPARE(doctorSetting("Org"), QStringLiteral("Clinic"));
        QCOMPARE(s->DoctorText(), QStringLiteral("Dr New"));

        // the next report prints the edited name
        cardList(f->w)->setCurrentKey(1);
        QString previewName;
        QVERIFY(withModal([&] { invoke(f->w, "ToolButton15Click"); },
                          [&](QDialog* d) {
                              auto* options = qobject_cast<TReportW*>(d);
                              QVERIFY(options);
                              // The preview opens while the options dialog is still handling the
                              // click on Button1, so this second withModal has to sit inside the
                              // callback of the first.
                              QVERIFY(withModal(
                                  [&] { options->Button1->click(); },
                                  [&](QDialog* p) { previewName = p->metaObject()->className(); }));
                          }));
        // Compared out here so that a failure ends the test itself, which a check inside the
        // lambda would not do.
        QCOMPARE(previewName, QStringLiteral("QPrintPreviewDialog"));
        // LastDocument holds the page model of the report just made, so the texts can be compared
        // exactly without reading the preview.
        const QStringList texts = forms().FKrvReport->LastDocument().allTexts();
        QVERIFY(texts.contains(QStringLiteral("Doctor: Dr New ( _________________ )")));
        QVERIFY(texts.contains(QStringLiteral("Other clinic")));
    }

    void optionsDialogRules() {
        auto f = startWith({});
        TReportW* o = forms().ReportW;
        QCOMPARE(o->Kind(), 1);
        QVERIFY(o->ToScreen->isChecked());
        QVERIFY(o->CheckBox3->isChecked());
        QVERIFY(!o->CheckBox4->isChecked());
        QVERIFY(!o->CheckBox5->isChecked());
        QVERIFY(!o->CheckBox1->isChecked());
        QVERIFY(o->CheckBox2->isChecked());
        // CheckBox1 switches the availability of CheckBox2: checked makes it unavailable,
        // unchecked gives it back.
        o->CheckBox1->click();
        QVERIFY(!o->CheckBox2->isEnabled());
        o->CheckBox1->click();
        QVERIFY(o->CheckBox2->isEnabled());
        // the options stay from one use to the next; Cancel runs nothing
        o->Kinds->button(5)->setChecked(true);
        QVERIFY(withModal([&] { invoke(f->w, "ToolButton15Click"); },
                          [&](QDialog* d) {
                              QVERIFY(!o->Reporting->isVisible());
                              qobject_cast<TReportW*>(d)->Button2->click();
                          }));
        QCOMPARE(o->Kind(), 5);
        // No report has run in this program yet, so an empty page model shows that Cancel did not
        // start one.
        QVERIFY(forms().FKrvReport->LastDocument().pages.isEmpty());
    }

    void previewSavesAPdf() {
        auto f = startWith({});
        cardList(f->w)->setCurrentKey(1);
        const QString pdfPath = f->file(QStringLiteral("saved.pdf"));
        // This path is the answer to the file question that the save action asks.
        f->prompts.files = {pdfPath};
        QVERIFY(withModal([&] { invoke(f->w, "ToolButton15Click"); },
                          [&](QDialog* d) {
                              auto* options = qobject_cast<TReportW*>(d);
                              QVERIFY(withModal([&] { options->Button1->click(); },
                                                [&](QDialog* p) {
                                                    // The action is found by its object name, so
                                                    // renaming it in the program breaks this lookup.
                                                    auto* save = p->findChild<QAction*>(
                                                        QStringLiteral("SavePdf"));
                                                    QVERIFY(save);
                                                    save->trigger();
                                                }));
                          }));
        QPdfDocument pdf;
        QCOMPARE(pdf.load(pdfPath), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), int(forms().FKrvReport->LastDocument().pages.size()));
        // simplified() folds runs of spaces into one, so the expected text has single spaces even
        // where the page text has more.
        QVERIFY(
            pdf.getAllText(0).text().simplified().contains(QStringLiteral("Surname : Ivanova")));
    }

    void noPrinterOffersAPdf() {
        auto f = startWith({});
        cardList(f->w)->setCurrentKey(1);
        TReportW* o = forms().ReportW;
        o->ToPrinter->setChecked(true);
        // Kind 0 prints a blank form: the surname is a line to fill in although card 1 is current,
        // which is checked in the PDF below.
        o->Kinds->button(0)->setChecked(true);
        const QString pdfPath = f->file(QStringLiteral("printed.pdf"));
        f->prompts.answers = {QMessageBox::Yes};
        f->prompts.files = {pdfPath};
        QVERIFY(withModal([&] { invoke(f->w, "ToolButton15Click"); },
                          [&](QDialog* d) { qobject_cast<TReportW*>(d)->Button1->click(); }));
        // Exactly one question may be asked on the way from the options dialog to the file.
        QCOMPARE(f->prompts.messages.size(), 1);
        QVERIFY(f->prompts.messages[0].text.contains(QStringLiteral("No printer")));
        QPdfDocument pdf;
        QCOMPARE(pdf.load(pdfPath), QPdfDocument::Error::None);
        QVERIFY(pdf.getAllText(0).text().simplified().contains(QStringLiteral("Surname : ____")));
        QVERIFY(!forms().ReportW->isVisible());
        // answered No: nothing is written
        f->prompts.messages.clear();
        f->prompts.answers = {QMessageBox::No};
        const QString none = f->file(QStringLiteral("none.pdf"));
        // A path is queued here too, so a missing file is the effect of the answer No and not of a
        // file name that was never given.
        f->prompts.files = {none};
        withModal([&] { invoke(f->w, "ToolButton15Click"); },
                  [&](QDialog* d) { qobject_cast<TReportW*>(d)->Button1->click(); });
        QCOMPARE(f->prompts.messages.size(), 1);
        QVERIFY(!QFile::exists(none));
    }
};

// Supplies main() with the application object the windows need. The moc file is included below
// because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(ReportWindowsTest)
#include "tst_reportwindows.moc"
