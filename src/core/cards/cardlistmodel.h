#pragma once
// The card list: the cards of the open database in the order of a statement of the catalog,
// as an item model for any view, and the current card.
//
// Rows are read lazily from the stepped statement: a first batch, and more for a few
// milliseconds, when the list opens, then a batch at a time (fetchMore); only the columns the
// list shows, never the history texts. A row is kept in the engine's
// own form (UTF-8 texts, numbers) and becomes QStrings only when a view asks for a cell. What
// the first batch leaves is read in later turns of the event loop, a batch per turn, so that the
// statement's read lock on the file is given up soon; a write on the connection reads the rest
// first, so that the list is always one consistent picture of the file.
//
// The current card is a key, not a cursor: `currentCard` is the data set that holds that one
// card with all its fields (the card dialogs and the history page edit it). Changing the current
// card stores what is pending on the old one first; a store or a delete of the current card
// reads the list again, the current card kept where it still exists.
#include <QByteArray>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <memory>

#include "db/currentrowmodel.h"

class Connection;
class DataSet;
class RowCursor;

class CardListModel : public CurrentRowModel {
    Q_OBJECT
public:
    // The shown columns, in the order a view lays them out.
    enum Column { Number, Surname, FirstName, Patronymic, Year, Address, Telephone, Occupation,
                  Date, Sex, ColumnCount };
    static constexpr int kBatch = 256;

    // `currentCard` holds the current card (its statement is set here); both belong to
    // `connection`.
    CardListModel(Connection* connection, DataSet* currentCard, QObject* parent = nullptr);
    ~CardListModel() override;

    // The statement of the list (a card-list text of the catalog); takes effect on open().
    QString statement() const { return m_statement; }
    void setStatement(const QString& sql) { m_statement = sql; }
    // Reads the first rows; the first card becomes the current one (none in an empty list).
    // Throws KorvexError with the engine's message, leaving the list closed.
    void open();
    // Empties the list; the current card data set is closed.
    void close();
    bool isOpen() const { return m_open; }
    // The same statement again: as many rows as were read, the current card kept and read
    // again if it is still there (else the card that took its place).
    void requery();
    // How long open() and requery() may go on reading after the first batch (default
    // kFirstReadMs); 0 reads the first batch only.
    void setFirstReadMs(int ms) { m_firstReadMs = ms; }
    static constexpr int kFirstReadMs = 12;
    // While held, open() and requery() read the first batch only, and the rest of the list is
    // not read in later turns of the event loop (a view asking for more, a write or fetchAll
    // still read what they need): the program holds it while its window is being made and
    // shown, so that the first picture of the window does not wait for rows nobody sees yet.
    // Releasing goes on with the rest.
    void holdRest(bool held);
    bool restHeld() const { return m_restHeld; }
    // Reads every row still unread.
    void fetchAll();
    // Every card of the list (reads them all).
    int cardCount();

    // The engine's text the list runs on `connection` for a statement of the catalog: the
    // dialect applied (text columns sorted alphabetically), and the same rows in the same
    // order asked for the key and the shown columns only. Throws KorvexError with the
    // engine's message when the statement cannot be prepared.
    static QString listStatement(Connection& connection, const QString& statement);
    // The column of a field (-1: not shown).
    static int columnOf(const QString& field);
    qint64 keyAt(int row) const;
    // A rough size of a cell as shown, without making its text: UTF-8 bytes of a text, digits
    // of a number, 16 for a date with a time of day and 10 without. Views measure only the
    // largest cells of a batch with it.
    int shownSize(int row, int column) const;
    // The row of a card, reading further rows while needed; -1 when the list has no such card.
    int rowOfKey(qint64 key);

    // The current card (0 / -1: none).
    qint64 currentKey() const { return m_currentKey; }
    int currentRow() const override { return m_currentRow; }
    // Makes a card current: what is pending on the current card is stored first (a failure
    // throws and leaves everything as it was), then the card's data set is read.
    void setCurrentRow(int row) override;
    bool setCurrentKey(qint64 key);
    // The first card whose `column` text begins with `prefix` (case as typed) becomes current.
    bool locate(int column, const QString& prefix);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    // One card as read: its key, then per shown column a type byte and the value (8 bytes
    // for a number, a length and the UTF-8 bytes for a text).
    struct Row {
        qint64 key = 0;
        QByteArray cells;
    };
    // The statement of the engine whose result has `columns` (lower-case names), asked for
    // the key and the shown columns only.
    static QString shownColumnsOf(const QString& statement, const QSet<QString>& columns);
    void prepare();
    void startReading(int atLeast);
    void finish();
    int readRows(int max); // appends up to `max` rows to m_rows; returns the number read
    void stepRows(int max, QVector<Row>& read);
    int appendRows(QVector<Row>&& read);
    // Where a column's cell starts in a row (its type byte).
    static const char* cellOf(const Row& r, int column);
    QVariant cell(const Row& r, int column) const;
    // Stores what is pending on the current card.
    void storePending();
    void readCurrentCard();
    void scheduleRest();
    void currentStored();

    QPointer<Connection> m_conn;
    DataSet* m_current;
    QString m_statement;
    bool m_open = false;
    std::unique_ptr<RowCursor> m_cursor; // the rest of the list, while it is being read
    int m_columnIndex[ColumnCount]; // statement column of each shown column (-1: none)
    int m_keyIndex = -1;
    bool m_restScheduled = false;
    bool m_restHeld = false;
    int m_firstReadMs = kFirstReadMs;
    QVector<Row> m_rows;
    qint64 m_currentKey = 0;
    int m_currentRow = -1;
};
