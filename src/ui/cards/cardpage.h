#pragma once
// The card index page: the card grid, its context menu and the card tool bar, and the card
// commands behind them.

#include <QObject>

class CardListModel;
class Connection;
class DataSet;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;
class TCardGrid;
class DatabaseFiles;
class DeviceLine;
class Frame;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

class CardPage : public QObject {
    Q_OBJECT
public:
    // Builds the page into `page` and its buttons into `toolBar`. The card list is the open
    // database's; the device is asked for its mode when the page is shown. The card dialogs
    // come later (SetDialogs), once they are made.
    CardPage(Frame& frame, DatabaseFiles& database, DeviceLine& line, QWidget* page,
             QToolBar* toolBar);

    // The dialogs the card commands show; a missing one is simply not shown.
    void SetDialogs(TForm2* newCard, TForm3* deleteCard, TForm4* search, TForm5* editCard);

    Frame& frame() const { return m_frame; }
    Connection* connection() const { return m_connection; }
    CardListModel* cardList() const { return m_list; }

    // The card list in the remembered order ("Famili" or "-date", kept in the settings).
    // Sets the list's statement to the remembered order (Sort_Key) without reading it: the
    // start's connect then reads the list once, in that order.
    void PrepareCardList();
    void OpenCardList();
    QString Sort_Key;
    int Last_Number = 0; // card number used by the last insertion

    void Show();             // entry rule of the page
    void NewCard();          // ToolButton6, N14, F5
    void EditCard();         // ToolButton16, N12, F4
    void DeleteCard();       // ToolButton17, N13, Del
    void SortAlphabetical(); // ToolButton18
    void SortByNumber();     // ToolButton19
    void SortByDate();       // ToolButton20
    void Search();           // ToolButton21
    // F9: the whole card list again, in the remembered order.
    void Reload();
    void GridDoubleClick();
    bool GridKeyDown(int key); // true when the key was used
    void AfterInsert();        // numbering of a new card
    void AfterPost();
    // Opens the diagnosis page for the current card (double click, Enter).
    void OpenPatientDiagnoses();
    // Deletes the current card, its diagnoses and their measurements as one change.
    void DeleteCurrentCard();

    TCardGrid* DBGrid4 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N14 = nullptr; // "New Card" of the context menu
    QAction* N12 = nullptr; // "Edit"
    QAction* N13 = nullptr; // "Delete"
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton16 = nullptr;
    QToolButton* ToolButton17 = nullptr;
    QToolButton* ToolButton18 = nullptr;
    QToolButton* ToolButton19 = nullptr;
    QToolButton* ToolButton20 = nullptr;
    QToolButton* ToolButton21 = nullptr;

private:
    // The pages and commands that need a card, as the list has one or not.
    void updateCardCommands();

    Frame& m_frame;
    DatabaseFiles& m_database;
    DeviceLine& m_line;
    DataSet* m_cards; // the current card
    CardListModel* m_list;
    Connection* m_connection;
    QWidget* m_page;
    QToolBar* m_toolBar;
    TForm2* m_newCard = nullptr;
    TForm3* m_deleteCard = nullptr;
    TForm4* m_search = nullptr;
    TForm5* m_editCard = nullptr;
};
