// Card index page, medical history page and the card commands of the main window.
#include "base/commandboundary.h"
#include "base/korvexerror.h"
#include "cards/cardgrid.h"
#include "cards/dbcontrols.h"
#include "cards/deletecard.h"
#include "cards/editcard.h"
#include "cards/newcard.h"
#include "cards/searchcard.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString kNoConnection = QStringLiteral("   No connection with the device");
// Narrower than this, the history page scrolls rather than squeezing its texts further.
constexpr int kMemoMinimumWidth = 336;

// The orders the card list can be remembered in; anything else in the settings is not an
// order of ours and never reaches a statement.
QString rememberedOrder(const QString& key) {
    if (key.compare(QLatin1String("Famili"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Famili");
    return QStringLiteral("-date");
}

// Enables or disables a command of the frame found by name: a menu item, a menu title, a
// tool button.
void setNamedEnabled(QObject* root, const char* name, bool on) {
    const QString n = QLatin1String(name);
    for (QAction* a : root->findChildren<QAction*>(n))
        a->setEnabled(on);
    for (QWidget* w : root->findChildren<QWidget*>(n)) {
        if (auto* m = qobject_cast<QMenu*>(w))
            m->menuAction()->setEnabled(on);
        else
            w->setEnabled(on);
    }
}

QToolButton* cardButton(QToolBar* bar, const char* name, const char* icon, const char* hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setIcon(QIcon(QStringLiteral(":/cards/icons/%1.svg").arg(QLatin1String(icon))));
    b->setToolTip(QLatin1String(hint));
    b->setFixedWidth(33);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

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
    // Card index page: the grid fills it.
    DBGrid4 = new TCardGrid(ADODataSet1, TabSheet1);
    auto* cardLayout = new QVBoxLayout(TabSheet1);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(DBGrid4);
    CommandBoundary::Connect(DBGrid4, &QAbstractItemView::doubleClicked, this,
                             [this] { DBGrid4DblClick(); });
    CommandBoundary::Connect(DBGrid4, &TCardGrid::KeyDown, this,
                             [this](int key, bool& handled) { handled = DBGrid4KeyDown(key); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N14 = PopupMenu1->addAction(QIcon(QStringLiteral(":/cards/icons/contact-new-symbolic.svg")),
                                QStringLiteral("New Card"));
    N14->setObjectName(QStringLiteral("N14"));
    N12 = PopupMenu1->addAction(QIcon(QStringLiteral(":/cards/icons/document-edit-symbolic.svg")),
                                QStringLiteral("Edit"));
    N12->setObjectName(QStringLiteral("N12"));
    N13 = PopupMenu1->addAction(QIcon(QStringLiteral(":/cards/icons/edit-delete-symbolic.svg")),
                                QStringLiteral("Delete"));
    N13->setObjectName(QStringLiteral("N13"));
    CommandBoundary::Connect(N14, &QAction::triggered, this, [this] { ToolButton6Click(); });
    CommandBoundary::Connect(N12, &QAction::triggered, this, [this] { ToolButton16Click(); });
    CommandBoundary::Connect(N13, &QAction::triggered, this, [this] { ToolButton17Click(); });
    CommandBoundary::Connect(
        DBGrid4, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(DBGrid4->viewport()->mapToGlobal(pos)); });

    // Card tool bar.
    ToolButton6 = cardButton(ToolBar2, "ToolButton6", "contact-new-symbolic", "New card(F5)");
    ToolButton16 = cardButton(ToolBar2, "ToolButton16", "document-edit-symbolic", "Edit card(F4)");
    ToolButton17 =
        cardButton(ToolBar2, "ToolButton17", "edit-delete-symbolic", "Delete card (Del)");
    ToolButton18 =
        cardButton(ToolBar2, "ToolButton18", "view-sort-ascending-symbolic", "Alphabetical(F6)");
    ToolButton19 =
        cardButton(ToolBar2, "ToolButton19", "view-list-ordered-symbolic", "Numerical(F7)");
    ToolButton20 =
        cardButton(ToolBar2, "ToolButton20", "x-office-calendar-symbolic", "By date(F8)");
    ToolButton21 = cardButton(ToolBar2, "ToolButton21", "edit-find-symbolic", "Search(F3)");
    const std::pair<QToolButton*, void (TForm1::*)()> commands[] = {
        {ToolButton6, &TForm1::ToolButton6Click},   {ToolButton16, &TForm1::ToolButton16Click},
        {ToolButton17, &TForm1::ToolButton17Click}, {ToolButton18, &TForm1::ToolButton18Click},
        {ToolButton19, &TForm1::ToolButton19Click}, {ToolButton20, &TForm1::ToolButton20Click},
        {ToolButton21, &TForm1::ToolButton21Click},
    };
    for (const auto& [button, handler] : commands)
        CommandBoundary::Connect(button, &QToolButton::clicked, this,
                                 [this, handler = handler] { (this->*handler)(); });

    // The data set's events run inside its calls (Emit): an error here ends the call.
    CommandBoundary::Connect(ADODataSet1, &DataSet::AfterInsert, this,
                             [this] { ADODataSet1AfterInsert(); });
    CommandBoundary::Connect(ADODataSet1, &DataSet::AfterPost, this,
                             [this] { ADODataSet1AfterPost(); });

    // Medical history page: three texts on the left, the patient on the right. The texts
    // share the room the window leaves them (heights in the proportions 185 : 185 : 222);
    // a window too small for their minimum sizes scrolls the page.
    auto* scroll = new QScrollArea(TabSheet4);
    scroll->setFrameShape(QFrame::NoFrame);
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
    patientLayout->setRowStretch(9, 1);
    history->addWidget(patient);

    // The texts are stored when the keyboard focus leaves the page, and when the page is left
    // by its tab while the focus had nowhere else to go.
    // (Not while the window is going away: closing has stored them already.)
    CommandBoundary::Connect(
        qApp, &QApplication::focusChanged, TabSheet4, [this](QWidget* old, QWidget* now) {
            if (!isVisible()) return;
            if (old && TabSheet4->isAncestorOf(old) && !(now && TabSheet4->isAncestorOf(now)))
                TabSheet4Exit();
        });
    auto previousPage = std::make_shared<QWidget*>(PageControl1->currentWidget());
    CommandBoundary::Connect(PageControl1, &QTabWidget::currentChanged, TabSheet4,
                             [this, previousPage] {
                                 const bool left = *previousPage == TabSheet4 &&
                                                   PageControl1->currentWidget() != TabSheet4;
                                 *previousPage = PageControl1->currentWidget();
                                 if (left && isVisible()) TabSheet4Exit();
                             });
}

// ---------------------------------------------------------------- card index page

namespace {
// Closes the card list, gives it another statement and opens it again. Text still being
// typed into the current card is stored first rather than dropped with the closed list.
void reopenCards(DataSet* cards, const QString& statement) {
    if (cards->Active() && cards->state() == DataSet::State::Edit) cards->Post();
    cards->Close();
    cards->setCommandText(statement);
    cards->Open();
}

bool hasCards(const DataSet* cards) {
    return cards->Active() && !cards->IsEmpty();
}
} // namespace

void TForm1::TabSheet1Show() {
    SendToDevice('R');
    setWindowTitle(QStringLiteral("Velmora PC KORVEX - ") + Db_Path);
    if (Label3->text() == QLatin1String("1")) StatusBar1->setPanelText(0, kNoConnection);

    const bool any = hasCards(ADODataSet1);
    for (QWidget* page : {TabSheet2, TabSheet3, TabSheet4})
        PageControl1->setTabVisible(PageControl1->indexOf(page), any);
    ToolButton16->setEnabled(any);
    ToolButton17->setEnabled(any);
    N12->setEnabled(any);
    N13->setEnabled(any);
    for (const char* name : {"N17", "N19", "N25"})
        setNamedEnabled(this, name, any);

    ShowPageToolBar(ToolBar2);
}

void TForm1::ToolButton6Click() {
    if (m_windows.newCard) m_windows.newCard->exec();
}

void TForm1::ToolButton16Click() {
    if (m_windows.editCard) m_windows.editCard->Execute();
}

void TForm1::ToolButton17Click() {
    if (m_windows.deleteCard) m_windows.deleteCard->Execute();
}

void TForm1::ToolButton18Click() {
    reopenCards(ADODataSet1, statements::CardsAlphabetical());
    Sort_Key = QStringLiteral("Famili");
}

void TForm1::ToolButton19Click() {
    // Numerical order is a look at the list; it is not remembered.
    reopenCards(ADODataSet1, statements::CardsByNumber());
}

void TForm1::ToolButton20Click() {
    reopenCards(ADODataSet1, statements::CardsByDate());
    Sort_Key = QStringLiteral("-date");
}

void TForm1::ToolButton21Click() {
    if (m_windows.search) m_windows.search->exec();
}

void TForm1::ReloadCardList() {
    reopenCards(ADODataSet1, statements::CardsInOrder(rememberedOrder(Sort_Key)));
}

void TForm1::DBGrid4DblClick() {
    if (hasCards(ADODataSet1)) OpenPatientDiagnoses();
}

bool TForm1::DBGrid4KeyDown(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        DBGrid4DblClick();
        return true;
    case Qt::Key_Delete:
        if (hasCards(ADODataSet1)) ToolButton17Click();
        return true;
    case Qt::Key_Escape:
        reopenCards(ADODataSet1, statements::CardsByNumberFromGrid());
        return true;
    case Qt::Key_F3:
        // The window handles F3 before the grid and consumes it; this serves when it does not.
        ToolButton21Click();
        return true;
    default:
        return false;
    }
}

void TForm1::OpenPatientDiagnoses() {
    for (const char* gauge : {"CGauge1", "CGauge2"})
        if (QWidget* g = findChild<QWidget*>(QLatin1String(gauge))) g->setProperty("value", 0);
    UtestWhole = 0;
    const qlonglong card = ADODataSet1->value(QStringLiteral("index")).toLongLong();
    PageControl1->setCurrentWidget(TabSheet2);
    // New diagnosis is offered while the card has fewer than 10 diagnoses.
    QSqlQuery q(ADOConnection1->database());
    q.prepare(statements::DiagnosisCountOfCard());
    q.addBindValue(card);
    if (!q.exec() || !q.next()) throw KorvexError(q.lastError().text());
    setNamedEnabled(this, "ToolButton22", q.value(0).toInt() < 10);
}

void TForm1::ADODataSet1AfterInsert() {
    // Numbering of a new card: the number after the last one used, never a gap filled.
    Last_Number += 1;
    ADODataSet1->setValue(QStringLiteral("Number"), Last_Number);
    if (TForm2* f = m_windows.newCard) {
        ADODataSet1->setValue(QStringLiteral("God"), f->Edit4->text().toInt());
        ADODataSet1->setValue(QStringLiteral("Pol"), f->RadioButton1->isChecked());
    }
    ADODataSet1->setValue(QStringLiteral("Date"), QDate::currentDate());
    ADODataSet1->Post();
}

void TForm1::ADODataSet1AfterPost() {
    if (PageControl1->currentWidget() == TabSheet1) DBGrid4->setFocus();
}

void TForm1::DeleteCurrentCard() {
    const QVariant card = ADODataSet1->value(QStringLiteral("index"));
    const QVariantHash key{{QStringLiteral("Card"), card}};
    ADOConnection1->BeginTrans();
    try {
        ADOConnection1->Execute(statements::DeleteCardMeasurements(), key);
        ADOConnection1->Execute(statements::DeleteCardDiagnoses(), key);
        ADODataSet1->Delete();
        ADOConnection1->CommitTrans();
    } catch (...) {
        // All or nothing: the card is back with everything it had, and so is the list.
        ADOConnection1->RollbackTrans();
        ADODataSet1->Requery();
        throw;
    }
}

// ---------------------------------------------------------------- medical history page

void TForm1::TabSheet4Show() {
    QString patient;
    if (hasCards(ADODataSet1))
        patient = ADODataSet1->asString(QStringLiteral("Famili")) + QLatin1Char(' ') +
                  ADODataSet1->asString(QStringLiteral("Name")) + QLatin1Char(' ') +
                  ADODataSet1->asString(QStringLiteral("Otches"));
    setWindowTitle(QStringLiteral("Velmora PC KORVEX      ") + patient);
    ShowPageToolBar(ToolBar1);
}

void TForm1::TabSheet4Exit() {
    if (!hasCards(ADODataSet1)) return;
    ADODataSet1->Edit();
    ADODataSet1->Post();
}

void TForm1::StoreHistoryTexts() {
    QWidget* focus = QApplication::focusWidget();
    if (PageControl1->currentWidget() == TabSheet4 || (focus && TabSheet4->isAncestorOf(focus)))
        TabSheet4Exit();
}
