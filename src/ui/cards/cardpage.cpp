// The card index page and its card commands.
#include "cards/cardpage.h"

#include "base/commandboundary.h"
#include "base/korvexerror.h"
#include "base/runstate.h"
#include "cards/cardgrid.h"
#include "cards/cardlistmodel.h"
#include "cards/deletecard.h"
#include "cards/editcard.h"
#include "cards/newcard.h"
#include "cards/searchcard.h"
#include "db/connection.h"
#include "db/databasefiles.h"
#include "db/dataset.h"
#include "db/statements.h"
#include "device/deviceline.h"
#include "diagnosis/diagnosisrecords.h"
#include "shell/frame.h"

#include <QCoreApplication>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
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

QToolButton* cardButton(QToolBar* bar, const char* name, const char* icon, const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setIcon(QIcon(QStringLiteral(":/cards/icons/%1.svg").arg(QLatin1String(icon))));
    b->setToolTip(hint);
    b->setFixedWidth(33);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

// Reads the card list in another order; its first card becomes the current one (text still
// being typed into the current card is stored first by the list, not dropped).
void reopenCards(CardListModel* list, const QString& statement) {
    list->setStatement(statement);
    list->open();
}

bool hasCards(const DataSet* cards) {
    return cards->Active() && !cards->IsEmpty();
}
} // namespace

CardPage::CardPage(Frame& frame, DatabaseFiles& database, DeviceLine& line, QWidget* page,
                   QToolBar* toolBar)
    : QObject(page), m_frame(frame), m_database(database), m_line(line),
      m_cards(database.ADODataSet1), m_list(database.CardList), m_connection(database.ADOConnection1), m_page(page),
      m_toolBar(toolBar) {
    setObjectName(QStringLiteral("CardPage"));
    // The grid fills the page.
    DBGrid4 = new TCardGrid(m_list, m_page);
    auto* cardLayout = new QVBoxLayout(m_page);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(DBGrid4);
    CommandBoundary::Connect(DBGrid4, &QAbstractItemView::doubleClicked, this,
                             [this] { GridDoubleClick(); });
    CommandBoundary::Connect(DBGrid4, &TCardGrid::KeyDown, this,
                             [this](int key, bool& handled) { handled = GridKeyDown(key); });

    PopupMenu1 = new QMenu(m_frame.Window());
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N14 = PopupMenu1->addAction(QIcon(QStringLiteral(":/cards/icons/contact-new-symbolic.svg")),
                                tr("New Card"));
    N14->setObjectName(QStringLiteral("N14"));
    N12 = PopupMenu1->addAction(QIcon(QStringLiteral(":/cards/icons/document-edit-symbolic.svg")),
                                tr("Edit"));
    N12->setObjectName(QStringLiteral("N12"));
    N13 = PopupMenu1->addAction(QIcon(QStringLiteral(":/cards/icons/edit-delete-symbolic.svg")),
                                tr("Delete"));
    N13->setObjectName(QStringLiteral("N13"));
    CommandBoundary::Connect(N14, &QAction::triggered, this, [this] { NewCard(); });
    CommandBoundary::Connect(N12, &QAction::triggered, this, [this] { EditCard(); });
    CommandBoundary::Connect(N13, &QAction::triggered, this, [this] { DeleteCard(); });
    CommandBoundary::Connect(
        DBGrid4, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(DBGrid4->viewport()->mapToGlobal(pos)); });

    // Card tool bar.
    ToolButton6 = cardButton(m_toolBar, "ToolButton6", "contact-new-symbolic", tr("New card(F5)"));
    ToolButton16 =
        cardButton(m_toolBar, "ToolButton16", "document-edit-symbolic", tr("Edit card(F4)"));
    ToolButton17 =
        cardButton(m_toolBar, "ToolButton17", "edit-delete-symbolic", tr("Delete card (Del)"));
    ToolButton18 = cardButton(m_toolBar, "ToolButton18", "view-sort-ascending-symbolic",
                              tr("Alphabetical(F6)"));
    ToolButton19 =
        cardButton(m_toolBar, "ToolButton19", "view-list-ordered-symbolic", tr("Numerical(F7)"));
    ToolButton20 =
        cardButton(m_toolBar, "ToolButton20", "x-office-calendar-symbolic", tr("By date(F8)"));
    ToolButton21 = cardButton(m_toolBar, "ToolButton21", "edit-find-symbolic", tr("Search(F3)"));
    const std::pair<QToolButton*, void (CardPage::*)()> commands[] = {
        {ToolButton6, &CardPage::NewCard},       {ToolButton16, &CardPage::EditCard},
        {ToolButton17, &CardPage::DeleteCard},   {ToolButton18, &CardPage::SortAlphabetical},
        {ToolButton19, &CardPage::SortByNumber}, {ToolButton20, &CardPage::SortByDate},
        {ToolButton21, &CardPage::Search},
    };
    for (const auto& [button, handler] : commands)
        CommandBoundary::Connect(button, &QToolButton::clicked, this,
                                 [this, handler = handler] { (this->*handler)(); });

    // The data set's events run inside its calls (Emit): an error here ends the call.
    CommandBoundary::Connect(m_cards, &DataSet::AfterInsert, this, [this] { AfterInsert(); });
    CommandBoundary::Connect(m_cards, &DataSet::AfterPost, this, [this] { AfterPost(); });
    // The list read again while the page is shown (another workstation stored or deleted a
    // card): the first card that arrives, or the last that goes, changes what may be done.
    CommandBoundary::Connect(m_list, &CardListModel::currentChanged, this, [this] {
        if (m_frame.IsCurrent(Page::Cards)) updateCardCommands();
    });
}

void CardPage::SetDialogs(TForm2* newCard, TForm3* deleteCard, TForm4* search, TForm5* editCard) {
    m_newCard = newCard;
    m_deleteCard = deleteCard;
    m_search = search;
    m_editCard = editCard;
}

void CardPage::Show() {
    m_line.Send('R');
    m_frame.SetCaption(tr("Velmora PC KORVEX - ") + m_database.ShownName());
    if (m_line.State().NoFrameSinceStart()) m_frame.SetStatus(0, DeviceLine::NoConnectionText());
    updateCardCommands();
    m_frame.ShowToolBar(m_toolBar);
}

void CardPage::updateCardCommands() {
    const bool any = hasCards(m_cards);
    for (Page page : {Page::Diagnosis, Page::Stats, Page::History})
        m_frame.SetPageVisible(page, any);
    ToolButton16->setEnabled(any);
    ToolButton17->setEnabled(any);
    N12->setEnabled(any);
    N13->setEnabled(any);
    for (const char* name : {"N17", "N19", "N25"})
        setNamedEnabled(m_frame.Window(), name, any);
}

void CardPage::PrepareCardList() {
    // The key comes from the settings file and goes into the statement: only the two orders
    // the program itself remembers are taken, anything else falls back to newest first.
    if (Sort_Key.compare(QLatin1String("Famili"), Qt::CaseInsensitive) == 0)
        Sort_Key = QStringLiteral("Famili");
    else
        Sort_Key = QStringLiteral("-date");
    m_list->setStatement(statements::CardsInOrder(Sort_Key));
}

void CardPage::OpenCardList() {
    const QString text = statements::CardsInOrder(Sort_Key);
    // The start opens the list in this order already when it connects: read once.
    if (m_list->isOpen() && m_list->statement() == text) return;
    PrepareCardList();
    m_list->open();
}

void CardPage::NewCard() {
    if (m_newCard) m_newCard->exec();
}

void CardPage::EditCard() {
    if (m_editCard) m_editCard->Execute();
}

void CardPage::DeleteCard() {
    if (m_deleteCard) m_deleteCard->Execute();
}

void CardPage::SortAlphabetical() {
    reopenCards(m_list, statements::CardsAlphabetical());
    Sort_Key = QStringLiteral("Famili");
}

void CardPage::SortByNumber() {
    // Numerical order is a look at the list; it is not remembered.
    reopenCards(m_list, statements::CardsByNumber());
}

void CardPage::SortByDate() {
    reopenCards(m_list, statements::CardsByDate());
    Sort_Key = QStringLiteral("-date");
}

void CardPage::Search() {
    if (m_search) m_search->exec();
}

void CardPage::Reload() {
    reopenCards(m_list, statements::CardsInOrder(rememberedOrder(Sort_Key)));
}

void CardPage::GridDoubleClick() {
    if (hasCards(m_cards)) OpenPatientDiagnoses();
}

bool CardPage::GridKeyDown(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        GridDoubleClick();
        return true;
    case Qt::Key_Delete:
        if (hasCards(m_cards)) DeleteCard();
        return true;
    case Qt::Key_Escape:
        reopenCards(m_list, statements::CardsByNumberFromGrid());
        return true;
    case Qt::Key_F3:
        // The window handles F3 before the grid and consumes it; this serves when it does not.
        Search();
        return true;
    default:
        return false;
    }
}

void CardPage::OpenPatientDiagnoses() {
    for (const char* gauge : {"CGauge1", "CGauge2"})
        if (QWidget* g = m_frame.Window()->findChild<QWidget*>(QLatin1String(gauge)))
            g->setProperty("value", 0);
    m_line.State().UtestWhole = 0;
    const qlonglong card = m_cards->value(QStringLiteral("index")).toLongLong();
    m_frame.Select(Page::Diagnosis);
    // New diagnosis is offered while the card has room for another diagnosis.
    QSqlQuery q(m_connection->database());
    q.prepare(statements::DiagnosisCountOfCard());
    q.addBindValue(card);
    if (!q.exec() || !q.next()) throw KorvexError(q.lastError().text());
    setNamedEnabled(m_frame.Window(), "ToolButton22",
                    q.value(0).toInt() < DiagnosisRecords::MaxDiagnoses);
}

void CardPage::AfterInsert() {
    // Numbering of a new card: the number after the last one used, never a gap filled.
    Last_Number += 1;
    m_cards->setValue(QStringLiteral("Number"), Last_Number);
    if (TForm2* f = m_newCard) {
        m_cards->setValue(QStringLiteral("God"), f->Edit4->text().toInt());
        m_cards->setValue(QStringLiteral("Pol"), f->RadioButton1->isChecked());
    }
    m_cards->setValue(QStringLiteral("Date"), QDate::currentDate());
    m_cards->Post();
}

void CardPage::AfterPost() {
    if (m_frame.IsCurrent(Page::Cards)) DBGrid4->setFocus();
}

void CardPage::DeleteCurrentCard() {
    const QVariant card = m_cards->value(QStringLiteral("index"));
    const QVariantHash key{{QStringLiteral("Card"), card}};
    if (!m_connection->CardsHeldElsewhere({card.toLongLong()}).isEmpty())
        throw KorvexError(tr("A diagnosis of this patient is being measured on another "
                             "workstation: the card cannot be deleted until it has been saved "
                             "or cancelled."));
    m_connection->BeginTrans();
    try {
        m_connection->Execute(statements::DeleteCardMeasurements(), key);
        m_connection->Execute(statements::DeleteCardDiagnoses(), key);
        m_cards->Delete();
        m_connection->CommitTrans();
    } catch (...) {
        // All or nothing: the card is back with everything it had, and so is the list.
        m_connection->RollbackTrans();
        m_list->requery();
        m_cards->Requery();
        throw;
    }
}
