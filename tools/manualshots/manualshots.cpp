// The screenshots of the user manual, taken from the program's real windows offscreen: each
// window is made the way the program makes it, over a sandboxed program folder with fixed
// data (a handful of cards, saved diagnoses, a diagnosis driven by the in-process device
// simulator on the virtual clock), and painted with QWidget::grab() into the folder given.
// The names and what each picture must show are listed in data/manual/images/README.txt.
//
//   manualshots README.txt OUTPUT-FOLDER
//
// Fails (non-zero) when a listed picture was not made, so a stale or missing picture stops
// the build instead of reaching the manual.
#include "cards/cardgrid.h"
#include "cards/newcard.h"
#include "device/portmap.h"
#include "diagnosis/diagnosisfixture.h"
#include "reports/layoutfonts.h"
#include "reports/reportsettings.h"
#include "routes/routeeditor.h"
#include "shell/korvexapplication.h"
#include "shell/settingswindow.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// The main window's size in every picture of it, and the day the pictures are taken on.
const QSize kMainWindow(1280, 800);
const QDate kToday(2026, 3, 2);

QStringList cardRows() {
    return {QStringLiteral(
        "INSERT INTO Card_Index (Number, Famili, Name, Otches, God, Adres, Tel, Prof, Date, Pol) "
        "VALUES "
        "(1, 'Ivanova', 'Anna', 'Petrovna', 1971, 'Lesnaya 4', '2-14-56', 'teacher', 45000, 0), "
        "(2, 'Petrov', 'Oleg', 'Ivanovich', 1964, 'Sadovaya 12', '2-31-07', 'driver', 45120, 1), "
        "(3, 'Sidorov', 'Ivan', 'Nikolaevich', 1958, 'Mira 7', '2-40-18', 'engineer', 45230, 1), "
        "(4, 'Kuznetsova', 'Elena', 'Sergeevna', 1983, 'Lenina 21', '2-05-99', 'nurse', 45310, 0), "
        "(5, 'Smirnov', 'Pavel', 'Andreevich', 1990, 'Zarechnaya 3', '2-77-41', 'builder', "
        "45390, 1), "
        "(6, 'Volkova', 'Maria', 'Olegovna', 1976, 'Polevaya 9', '2-62-30', 'accountant', 45460, "
        "0)")};
}

// Card 1 with diagnoses 1..count; the scores (1..15) differ from point to point and from one
// diagnosis to the next, as a patient's would.
QStringList diagnosesOfCard1(int count) {
    QStringList sql = cardRows();
    for (int k = 1; k <= count; ++k) {
        sql << QStringLiteral("INSERT INTO Table_Date_Krv (Ind_Kl, Nomer_Izm, Data_Izmer, Utest) "
                              "VALUES (1, %1, %2, 2.5)")
                   .arg(k)
                   .arg(45500 + 30 * k);
        sql << QStringLiteral("INSERT INTO Tabl_Izmer_Krv (Ind_kl, Ind_izmer, Base_Left, "
                              "Base_Right, Ind_Toch, Flag_Izmer) SELECT 1, %1, "
                              "1 + (Nomer_Toch * 7 + %1 * 3) % 15, "
                              "1 + (Nomer_Toch * 11 + %1 * 5) % 15, Nomer_Toch, 1 "
                              "FROM Table_Toch_Krv")
                   .arg(k);
    }
    return sql;
}

DeviceModel::Options device() {
    DeviceModel::Options o;
    o.mode = '2';
    return o;
}

struct Shots {
    QDir out;
    QStringList made;
    bool save(const QString& name, QWidget* widget) {
        QCoreApplication::processEvents();
        const QPixmap picture = widget->grab();
        if (picture.isNull() || !picture.save(out.filePath(name), "PNG")) {
            std::fprintf(stderr, "manualshots: %s not written\n", qPrintable(name));
            return false;
        }
        made << name;
        return true;
    }
};

// Makes the card with `surname` the current one, as a click in the card list does.
void selectCard(DiagnosisFixture& f, const QString& surname) {
    shell(f.w)->Activate(Page::Cards);
    QTableView* grid = cards(f.w)->DBGrid4;
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(row, column).data().toString() == surname) {
                grid->setCurrentIndex(model->index(row, column));
                return;
            }
    std::fprintf(stderr, "manualshots: no card %s\n", qPrintable(surname));
}

// The main window on a page, at the fixed size, with the fixed day in its status bar.
void mainWindowAt(DiagnosisFixture& f, Page page) {
    f.w->resize(kMainWindow);
    diagnosis(f.w)->Session->SetToday([] { return kToday; });
    shell(f.w)->SetStatus(1, QStringLiteral("Today ") +
                                 QLocale().toString(kToday, QLocale::ShortFormat));
    shell(f.w)->Activate(page);
    QCoreApplication::processEvents();
}

void cardIndex(Shots& shots) {
    DiagnosisFixture f(cardRows(), device());
    mainWindowAt(f, Page::Cards);
    QTableView* grid = cards(f.w)->DBGrid4;
    grid->setFocus();
    grid->selectRow(2);
    grid->setCurrentIndex(grid->model()->index(2, 1));
    shots.save(QStringLiteral("card-index.png"), f.w);

    TForm2* card = forms().Form2;
    card->show();
    card->Edit1->setText(QStringLiteral("Orlova"));
    card->Edit2->setText(QStringLiteral("Natalia"));
    card->Edit3->setText(QStringLiteral("Viktorovna"));
    card->Edit4->setText(QStringLiteral("1979"));
    card->Edit5->setText(QStringLiteral("Tsvetochnaya 15"));
    card->Edit6->setText(QStringLiteral("2-48-13"));
    card->Edit7->setText(QStringLiteral("economist"));
    card->RadioButton1->setChecked(true);
    shots.save(QStringLiteral("new-card.png"), card);
    card->reject();
}

void diagnosisAndRoutes(Shots& shots) {
    DiagnosisFixture f(diagnosesOfCard1(1), device());
    selectCard(f, QStringLiteral("Ivanova"));
    mainWindowAt(f, Page::Diagnosis);
    const bool started = f.startNew([&](TForm8* routes) {
        routes->RadioItems[1]->click(); // "By systems"
        routes->CheckBoxes[0]->click();
        routes->CheckBoxes[2]->click();
        shots.save(QStringLiteral("routes-window.png"), routes);
        routes->reject(); // all points for the diagnosis below
    });
    if (!started) {
        std::fprintf(stderr, "manualshots: the diagnosis did not start\n");
        return;
    }
    RunClockUntil(f.clock, [&] {
        return diagnosis(f.w)->Session->State() == SessionState::Measuring &&
               runState(f.w).PointPhase;
    });
    f.clock.advance(MeasurementEngine::kSettleMs + 100);
    for (double current : {3.0, 7.5, 12.0, 0.5, 9.0, 14.0, 5.0, 10.5}) {
        f.link->Command(QStringLiteral("touch %1 90 0.2").arg(current));
        f.clock.advance(91 * 10 + runState(f.w).PauseMs + 500);
    }
    // Half-way into the next point, so that the current chart and the gauges show a reading.
    f.link->Command(QStringLiteral("touch 6.5 60 0.2"));
    f.clock.advance(300);
    shots.save(QStringLiteral("diagnosis.png"), f.w);
}

void statistics(Shots& shots) {
    DiagnosisFixture f(diagnosesOfCard1(4), device());
    selectCard(f, QStringLiteral("Ivanova"));
    mainWindowAt(f, Page::Stats);
    shots.save(QStringLiteral("statistics.png"), f.w);
}

void routeEditor(Shots& shots) {
    DiagnosisFixture f(cardRows(), device());
    mainWindowAt(f, Page::Routes);
    auto* editor = f.w->findChild<RouteEditor*>(QStringLiteral("RouteEditor"));
    if (!editor) return;
    for (int row : {0, 3, 5, 8, 11, 14}) {
        editor->ListBox1->setCurrentRow(row);
        editor->Button2Click();
    }
    editor->ComboBox1->setEditText(QStringLiteral("Headache"));
    editor->ListBox1->setCurrentRow(0);
    shots.save(QStringLiteral("route-editor.png"), f.w);
}

void settingsWindows(Shots& shots) {
    DiagnosisFixture f(cardRows(), device());
    // The port names as a machine with USB adapters has them, not the sandbox's files.
    for (int n = 1; n <= 8; ++n)
        portmap::setDevicePath(n, QStringLiteral("/dev/ttyUSB%1").arg(n - 1));
    portmap::setDevicePath(
        1, QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
    TForm6* settings = forms().Form6;
    settings->show();
    for (int i = 0; i < settings->PageControl1->count(); ++i)
        if (settings->PageControl1->tabText(i) == QStringLiteral("Port names"))
            settings->PageControl1->setCurrentIndex(i);
    for (QComboBox* box : settings->PortPaths)
        box->lineEdit()->setCursorPosition(0); // long names show their beginning
    shots.save(QStringLiteral("settings.png"), settings);
    settings->reject();

    TFileOption* report = forms().FileOption;
    report->show();
    report->ListBox1->clear();
    report->ListBox1->addItems(
        {QStringLiteral("Ivanov Sergei Petrovich"), QStringLiteral("Belova Olga Nikolaevna")});
    report->ListBox1->setCurrentRow(0);
    report->Edit2->setText(QStringLiteral("Ivanov Sergei Petrovich"));
    report->Edit1->setText(QStringLiteral("Reflexotherapy clinic \"Zdorovie\""));
    shots.save(QStringLiteral("report-settings.png"), report);
    report->reject();
}

// The picture names of the README: the first word of each line that is not a comment.
QStringList listed(const QString& readme) {
    QStringList names;
    QFile f(readme);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return names;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            names << line.section(QLatin1Char(' '), 0, 0);
    }
    return names;
}

} // namespace

int main(int argc, char** argv) {
    KorvexApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: manualshots README.txt OUTPUT-FOLDER\n");
        return 2;
    }
    // The same look on every machine: one style, one locale, the program's own face.
    QLocale::setDefault(QLocale::c());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    if (!report::loadLayoutFonts())
        std::fprintf(stderr, "manualshots: Tahoma is missing, the pictures use DejaVu Sans\n");
    QApplication::setFont(report::withLayoutFamilies(QApplication::font()));

    const QStringList wanted = listed(QString::fromLocal8Bit(argv[1]));
    if (wanted.isEmpty()) {
        std::fprintf(stderr, "manualshots: no pictures listed in %s\n", argv[1]);
        return 2;
    }
    Shots shots;
    shots.out = QDir(QString::fromLocal8Bit(argv[2]));
    if (!shots.out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "manualshots: cannot make %s\n", argv[2]);
        return 2;
    }
    cardIndex(shots);
    diagnosisAndRoutes(shots);
    statistics(shots);
    routeEditor(shots);
    settingsWindows(shots);

    int missing = 0;
    for (const QString& name : wanted)
        if (!shots.made.contains(name)) {
            std::fprintf(stderr, "manualshots: %s was not made\n", qPrintable(name));
            ++missing;
        }
    return missing ? 1 : 0;
}
