#pragma once
// Text controls bound to one field of a data set's current row: they show the row's value
// after every open, scroll, store and delete; a memo writes what the user types into the
// row's edit buffer (putting the row into edit mode), and the data set stores it on its next
// store or move.
#include <QLabel>
#include <QPlainTextEdit>

class DataSet;

class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    TDBMemo(DataSet* ds, const QString& field, QWidget* parent = nullptr);
    QString field() const { return m_field; }
    void refresh();

private:
    void userChanged();

    DataSet* m_ds;
    QString m_field;
    bool m_loading = false;
};

class TDBText : public QLabel {
    Q_OBJECT
public:
    TDBText(DataSet* ds, const QString& field, QWidget* parent = nullptr);
    void refresh();

private:
    DataSet* m_ds;
    QString m_field;
};
