#pragma once
// The medical history page: the card's three history texts (past history, conclusion,
// recommendation) and the patient's details. The texts are stored when the keyboard leaves the
// page, when the page is left by its tab, and when the program closes.
#include <QObject>

class DataSet;
class Frame;
class QToolBar;
class QWidget;
class TDBMemo;
class TDBText;

class HistoryPage : public QObject {
    Q_OBJECT
public:
    HistoryPage(Frame& frame, DataSet* cards, QWidget* page, QToolBar* toolBar);

    void TabSheet4Show(); // entry rule: the patient in the caption
    void TabSheet4Exit(); // the texts typed are stored with the card
    // Stores the history texts still being typed (the program is closing).
    void StoreHistoryTexts();

    TDBMemo* DBMemo1 = nullptr; // Anam
    TDBMemo* DBMemo4 = nullptr; // Zakl
    TDBMemo* DBMemo2 = nullptr; // Recom
    TDBText* DBText1 = nullptr; // Famili ... DBText8 Date
    TDBText* DBText2 = nullptr;
    TDBText* DBText3 = nullptr;
    TDBText* DBText4 = nullptr;
    TDBText* DBText5 = nullptr;
    TDBText* DBText6 = nullptr;
    TDBText* DBText7 = nullptr;
    TDBText* DBText8 = nullptr;

private:
    Frame& m_frame;
    DataSet* m_cards;
    QWidget* m_page;
    QToolBar* m_toolBar;
};
