// The card index page (CardPage) in the main window, and the medical history page.
#include "base/commandboundary.h"
#include "cards/cardpage.h"
#include "cards/dbcontrols.h"
#include "db/dataset.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace {
// Narrower than this, the history page scrolls rather than squeezing its texts further.
constexpr int kMemoMinimumWidth = 336;

QLabel* boldTitle(const QString& text, QWidget* parent, int pointDelta = 0) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    if (pointDelta) f.setPointSize(f.pointSize() + pointDelta);
    l->setFont(f);
    return l;
}
} // namespace

// ---------------------------------------------------------------- building

void TForm1::BuildCardPages() {
    // Card index page: the page makes its grid, context menu and tool bar buttons.
    Cards = new CardPage(*this, ADODataSet1, ADOConnection1, TabSheet1, ToolBar2);
    DBGrid4 = Cards->DBGrid4;
    PopupMenu1 = Cards->PopupMenu1;
    N14 = Cards->N14;
    N12 = Cards->N12;
    N13 = Cards->N13;
    ToolButton6 = Cards->ToolButton6;
    ToolButton16 = Cards->ToolButton16;
    ToolButton17 = Cards->ToolButton17;
    ToolButton18 = Cards->ToolButton18;
    ToolButton19 = Cards->ToolButton19;
    ToolButton20 = Cards->ToolButton20;
    ToolButton21 = Cards->ToolButton21;

    // Medical history page: three texts on the left, the patient on the right. The texts
    // share the room the window leaves them (heights in the proportions 185 : 185 : 222);
    // a window too small for their minimum sizes scrolls the page.
    auto* scroll = new QScrollArea(TabSheet4);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner page follows the viewport down to its own minimum size; without this it would keep
    // its own size and the stretch factors below would have no spare room to share.
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    auto* pageLayout = new QVBoxLayout(TabSheet4);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);
    auto* history = new QHBoxLayout(page);
    history->setContentsMargins(4, 4, 4, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    struct MemoSpec {
        TDBMemo** memo;
        const char* name;
        const char* field;
        const char* title;
        int height;
    };
    const MemoSpec memos[] = {
        {&DBMemo1, "DBMemo1", "Anam", "Past medical history", 185},
        {&DBMemo4, "DBMemo4", "Zakl", "Conclusion", 185},
        {&DBMemo2, "DBMemo2", "Recom", "Recommendation", 222},
    };
    for (const MemoSpec& m : memos) {
        texts->addWidget(boldTitle(QLatin1String(m.title), page));
        *m.memo = new TDBMemo(ADODataSet1, QLatin1String(m.field), page);
        (*m.memo)->setObjectName(QLatin1String(m.name));
        (*m.memo)->setMinimumSize(kMemoMinimumWidth, m.height / 2);
        (*m.memo)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The height serves twice, as the stretch factor here and halved as the minimum above: 185
        // / 2 gives 92, 222 / 2 gives 111. The factors add up to 592, so of 1184 pixels left for
        // the memos they get 370, 370 and 444. The titles have no stretch.
        texts->addWidget(*m.memo, m.height);
    }
    history->addLayout(texts, 1);

    auto* patient = new QFrame(page);
    patient->setObjectName(QStringLiteral("PatientPanel"));
    patient->setFrameShape(QFrame::StyledPanel);
    patient->setFixedWidth(337);
    auto* patientLayout = new QGridLayout(patient);
    patientLayout->addWidget(boldTitle(QStringLiteral("Patient information"), patient, 4), 0, 0, 1,
                             2, Qt::AlignHCenter);
    // The three arrays run in step: one index picks the member, its field and its caption. A new
    // entry goes to the same place in all of them, and the count of 8 follows, in the loop too.
    TDBText** labels[8] = {&DBText1, &DBText2, &DBText3, &DBText4,
                           &DBText5, &DBText6, &DBText7, &DBText8};
    const char* fields[8] = {"Famili", "Name", "Otches", "God", "Adres", "Tel", "Prof", "Date"};
    const char* captions[8] = {"Surname", "First name", "Patronymic", "Year of birth",
                               "Address", "Telephone",  "Occupation", "Date"};
    for (int i = 0; i < 8; ++i) {
        patientLayout->addWidget(new QLabel(QLatin1String(captions[i]), patient), i + 1, 0);
        *labels[i] = new TDBText(ADODataSet1, QLatin1String(fields[i]), patient);
        (*labels[i])->setObjectName(QStringLiteral("DBText%1").arg(i + 1));
        patientLayout->addWidget(*labels[i], i + 1, 1);
    }
    // Row 0 holds the heading and rows 1 to 8 the details; the empty row 9 takes the spare height,
    // which keeps them together at the top.
    patientLayout->setRowStretch(9, 1);
    history->addWidget(patient);

    // The texts are stored when the keyboard focus leaves the page, and when the page is left
    // by its tab while the focus had nowhere else to go.
    // (Not while the window is going away: closing has stored them already.)
    CommandBoundary::Connect(
        qApp, &QApplication::focusChanged, TabSheet4, [this](QWidget* old, QWidget* now) {
            if (!isVisible()) return;
            // Going from one memo to another stores nothing, as both lie in the page. A null new
            // widget counts as leaving: Qt reports that when the whole application loses the
            // focus.
            if (old && TabSheet4->isAncestorOf(old) && !(now && TabSheet4->isAncestorOf(now)))
                TabSheet4Exit();
        });
    // The signal tells only the new page, so the old one is remembered here. It is shared because
    // the handler outlives this function and writes to it.
    auto previousPage = std::make_shared<QWidget*>(PageControl1->currentWidget());
    CommandBoundary::Connect(PageControl1, &QTabWidget::currentChanged, TabSheet4,
                             [this, previousPage] {
                                 const bool left = *previousPage == TabSheet4 &&
                                                   PageControl1->currentWidget() != TabSheet4;
                                 *previousPage = PageControl1->currentWidget();
                                 // The remembered page is already updated at this point, so an
                                 // error from the store cannot leave it naming a page that is no
                                 // longer shown.
                                 if (left && isVisible()) TabSheet4Exit();
                             });
}

// ---------------------------------------------------------------- card index page

namespace {
bool hasCards(const DataSet* cards) {
    return cards->Active() && !cards->IsEmpty();
}
} // namespace

// From here to DeleteCurrentCard the form only hands over to the card page, so BuildCardPages must
// have run before these are called.
void TForm1::TabSheet1Show() {
    Cards->Show();
}
void TForm1::ToolButton6Click() {
    Cards->NewCard();
}
void TForm1::ToolButton16Click() {
    Cards->EditCard();
}
void TForm1::ToolButton17Click() {
    Cards->DeleteCard();
}
void TForm1::ToolButton18Click() {
    Cards->SortAlphabetical();
}
void TForm1::ToolButton19Click() {
    Cards->SortByNumber();
}
void TForm1::ToolButton20Click() {
    Cards->SortByDate();
}
void TForm1::ToolButton21Click() {
    Cards->Search();
}
void TForm1::ReloadCardList() {
    Cards->Reload();
}
void TForm1::DBGrid4DblClick() {
    Cards->GridDoubleClick();
}
bool TForm1::DBGrid4KeyDown(int key) {
    return Cards->GridKeyDown(key);
}
void TForm1::OpenPatientDiagnoses() {
    Cards->OpenPatientDiagnoses();
}
// The new card window relies on this step: it sets the card page's Last_Number just before its
// Append, and goes on to fill in the names only afterwards.
void TForm1::ADODataSet1AfterInsert() {
    Cards->AfterInsert();
}
void TForm1::ADODataSet1AfterPost() {
    Cards->AfterPost();
}
void TForm1::DeleteCurrentCard() {
    Cards->DeleteCurrentCard();
}

// ---------------------------------------------------------------- medical history page

void TForm1::TabSheet4Show() {
    QString patient;
    if (hasCards(ADODataSet1))
        patient = shownLine(ADODataSet1->asString(QStringLiteral("Famili"))) + QLatin1Char(' ') +
                  shownLine(ADODataSet1->asString(QStringLiteral("Name"))) + QLatin1Char(' ') +
                  shownLine(ADODataSet1->asString(QStringLiteral("Otches")));
    setWindowTitle(QStringLiteral("Velmora PC KORVEX      ") + patient);
    ShowPageToolBar(ToolBar1);
}

// Without an open data set holding a card there is no row to edit, so nothing is done. Otherwise
// the current card is posted even if nothing was typed. One change of tab can bring two calls,
// from the focus and from the tab handler; the second posts the same card again. Errors pass to
// the caller.
void TForm1::TabSheet4Exit() {
    if (!hasCards(ADODataSet1)) return;
    ADODataSet1->Edit();
    ADODataSet1->Post();
}

// Either sign is enough: the page may be the current tab while the focus is elsewhere, or there
// may be no focus widget at all. Unlike the two handlers in BuildCardPages, this does not ask
// whether the window is visible.
void TForm1::StoreHistoryTexts() {
    QWidget* focus = QApplication::focusWidget();
    if (PageControl1->currentWidget() == TabSheet4 || (focus && TabSheet4->isAncestorOf(focus)))
        TabSheet4Exit();
}
