#pragma once
// A data set: a SELECT statement with a static cursor (every row is read on open), a current
// row, an edit buffer, and the events the windows hang their logic on. Writes go to the first
// table of the statement through its autonumber key; in a join only that table's columns are
// written. The lists that views show are item models of their own (the card list, the diagnosis
// list, the measurement table); a data set is the one-row current card, the points of the
// route editor and the rows a report reads.
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "db/connection.h"

// The first line of a text, at most `maxChars` characters, and "…" when anything was left
// out: what a grid cell, a label or a caption shows of a text of any length. Laying out a
// whole text of a megabyte for one line would hold the window for seconds.
QString shownLine(const QString& text, int maxChars = 200);
// A stored date as a cell shows it: the locale's short date, with the time only when there
// is one.
QString shownDateTime(const QDateTime& dt);

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    DataSet(Connection* connection, const QString& name, QObject* parent = nullptr);
    ~DataSet() override;

    Connection* connection() const { return m_conn; }

    // The statement; only changed while closed (throws otherwise).
    QString CommandText() const { return m_sql; }
    void setCommandText(const QString& sql);
    // Bare names in the statement that are parameters, with their values.
    void setParameter(const QString& name, const QVariant& value);
    QVariant parameter(const QString& name) const;
    void clearParameters();

    void Open();
    void Close();
    // Close and open again, keeping the position when the row still exists.
    void Requery();
    bool Active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Navigation (posts a pending edit first).
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveTo(int row); // 0-based
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    int RecordCount() const { return int(m_rows.size()); }
    int RecNo() const { return m_current; } // 0-based, -1 when empty
    // Moves to the first row whose `field` text begins with `text` (case as typed).
    bool Locate(const QString& field, const QString& text);
    // Moves to the first row whose `field` equals `value`.
    bool LocateValue(const QString& field, const QVariant& value);

    // Editing.
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return m_modified; }

    // Fields.
    int FieldCount() const { return int(m_fields.size()); }
    QStringList FieldNames() const;
    int FieldIndex(const QString& name) const; // -1 when missing
    FieldKind fieldKind(int i) const { return m_fields[i].kind; }
    QVariant value(const QString& field) const; // stored form (dates as QDateTime)
    QVariant valueAt(int row, int col) const;   // for views
    QString asString(const QString& field) const;
    int asInteger(const QString& field) const;
    bool asBoolean(const QString& field) const;
    QDate asDate(const QString& field) const;
    QDateTime asDateTime(const QString& field) const;
    double asFloat(const QString& field) const;
    void setValue(const QString& field, const QVariant& v); // Edit/Insert only

signals:
    void AfterOpen();
    void AfterClose();
    void AfterInsert();
    void BeforePost();
    void AfterPost();
    void BeforeDelete();
    void AfterDelete();
    void AfterScroll();

private:
    struct Field {
        QString name;
        FieldKind kind = FieldKind::Text;
        bool writable = false; // belongs to the table that writes go to
    };
    using Row = QVector<QVariant>;

    void requireActive() const;
    void requireBrowseRow() const;
    void CheckBrowseMode();
    void scrollTo(int row);
    int fieldOrThrow(const QString& name) const;
    QVariant toStored(int col, const QVariant& v) const;
    QVariant fromStored(int col, const QVariant& v) const;
    const Row& currentValues() const;
    int keyColumn() const;

    QPointer<Connection> m_conn; // the connection may go first when the owner is destroyed
    QString m_name;
    QString m_sql;
    QVariantHash m_params;
    QString m_table; // where writes go
    QVector<Field> m_fields;
    QVector<Row> m_rows;
    // INSERT texts by the set of columns that carry a value ('1' at field i).
    QHash<QByteArray, QString> m_insertTexts;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    Row m_buffer;
    QVector<bool> m_changed;
    bool m_modified = false;
    int m_editRow = -1;
};
