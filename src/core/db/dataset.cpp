/*
 * Holds the rows of one SELECT in memory with a current row, and writes edits back to the table
 * firstTableOf names. Open reads the rows into m_rows in stored form; fromStored and toStored
 * convert at the edge, when a caller reads or sets a field. Edit and Append fill m_buffer,
 * setValue changes it, and Post sends it to the engine before it reaches m_rows. Moves call
 * CheckBrowseMode first, so a pending edit is posted or dropped before the current row changes.
 * m_bof, m_eof and m_current are set before AfterScroll goes out, since its handlers may read
 * them.
 */
#include "db/dataset.h"
#include "base/commandboundary.h"
#include "base/korvexerror.h"
#include "db/nativevalues.h"
#include "db/sqldialect.h"
#include "db/statementrows.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>
#include <sqlite3.h>

namespace {
// Stands in a row for a value out of range (see valueInRange): it reads as an empty field,
// and the row keeps it until the user stores something else there, so that what the file
// holds is never replaced by the blank the program shows instead.
struct OutOfRange {};

// Tests the type, as the marker carries no value. A variant holding it is not null, so isNull()
// does not find it: callers must ask here before they compare or convert.
bool isOutOfRange(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<OutOfRange>();
}

// What a blank field gives back when the program stores the row without the user changing it:
// an empty text, 0 or no. Storing it would replace the file's value with the blank.
bool isBlankAsShown(const QVariant& stored) {
    // toStored turns each null into an invalid variant, so a cleared field lands here.
    if (!stored.isValid() || stored.isNull()) return true;
    if (stored.metaType().id() == QMetaType::QString) return stored.toString().isEmpty();
    // Yes/no fields are stored as 1 or 0, so a no counts as blank just as a zero does.
    return stored.toDouble() == 0;
}
} // namespace

// Cuts at the first line break or after maxChars, whichever comes first, and adds an ellipsis when
// anything was dropped; the result can thus be maxChars + 1 long. With maxChars 3, "abcdef" and
// "abc\ndef" both give "abc" and the ellipsis, while "abc" comes back unchanged.
QString shownLine(const QString& text, int maxChars) {
    qsizetype end = text.size();
    // A line break beyond maxChars cannot change the result, so a long text is not searched to its
    // end.
    for (qsizetype i = 0; i < text.size() && i <= maxChars; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            end = i;
            break;
        }
    }
    // A low surrogate at maxChars means the cut would split a character stored as two units; it
    // moves one back and drops the whole character. The index is valid because end > maxChars
    // implies a longer text.
    if (end > maxChars) end = text[maxChars].isLowSurrogate() ? maxChars - 1 : maxChars;
    if (end == text.size()) return text;
    return text.left(end) + QChar(0x2026);
}

// Exactly midnight is taken to mean a date without a time.
QString shownDateTime(const QDateTime& dt) {
    if (dt.time() == QTime(0, 0)) return QLocale().toString(dt.date(), QLocale::ShortFormat);
    return QLocale().toString(dt, QLocale::ShortFormat);
}

DataSet::DataSet(Connection* connection, const QString& name, QObject* parent)
    : QObject(parent), m_conn(connection), m_name(name) {
    setObjectName(name);
    m_conn->attach(this);
}

DataSet::~DataSet() {
    if (m_conn) m_conn->detach(this);
}

// Refused while open, because m_table, the fields and the rows all come from the statement that
// was run.
void DataSet::setCommandText(const QString& sql) {
    if (Active())
        throw KorvexError(tr("%1: Cannot perform this operation on an open dataset").arg(m_name));
    m_sql = sql;
}

// Allowed at any time, but the value is used only when the statement next runs, in Open or
// Requery.
void DataSet::setParameter(const QString& name, const QVariant& value) {
    m_params[name] = value;
}
QVariant DataSet::parameter(const QString& name) const {
    return m_params.value(name);
}
void DataSet::clearParameters() {
    m_params.clear();
}

// An open dataset is left as it is, not read again; Requery does that.
void DataSet::Open() {
    if (Active()) return;
    if (!m_conn->Connected())
        throw KorvexError(
            tr("%1: Operation is not allowed when the object is closed.").arg(m_name));
    // A value out of range reads as an empty field, and the row keeps it as such until the
    // user stores something else there.
    StatementRows read =
        ReadStatementRows(*m_conn, m_sql, m_params, QVariant::fromValue(OutOfRange{}));

    // The rows are read before any member changes, so a statement that throws leaves the dataset
    // inactive.
    m_table = firstTableOf(m_sql);
    const QList<ColumnInfo> tableCols = m_conn->tableColumns(m_table);
    // Only columns found in the table by name become writable; a computed column is shown but
    // stays out of INSERT and UPDATE.
    auto belongs = [&](const QString& n) {
        for (const ColumnInfo& c : tableCols)
            if (c.name.compare(n, Qt::CaseInsensitive) == 0) return true;
        return false;
    };

    m_fields.clear();
    // The cached INSERT texts are keyed by field position, so they are worthless for a new field
    // list.
    m_insertTexts.clear();
    for (int i = 0; i < read.names.size(); ++i) {
        Field f;
        f.name = read.names[i];
        f.kind = read.kinds[i];
        f.writable = belongs(f.name);
        m_fields << f;
    }
    m_rows = std::move(read.rows);
    m_state = State::Browse;
    m_current = m_rows.isEmpty() ? -1 : 0;
    // On an empty result both flags are true and m_current is -1; otherwise the dataset starts on
    // row 0 with only m_bof set.
    m_bof = true;
    m_eof = m_rows.isEmpty();
    CommandBoundary::Emit([this] { emit AfterOpen(); });
    if (!m_rows.isEmpty()) CommandBoundary::Emit([this] { emit AfterScroll(); });
}

// An edit in progress is dropped, not stored. A caller that wants it kept calls CheckBrowseMode
// first.
void DataSet::Close() {
    if (!Active()) return;
    m_state = State::Inactive;
    m_rows.clear();
    m_fields.clear();
    m_buffer.clear();
    m_modified = false;
    m_current = -1;
    m_eof = m_bof = true;
    CommandBoundary::Emit([this] { emit AfterClose(); });
}

// Remembers the current row's key, reads everything again and returns to that row. Without a key
// column, or when the row is gone, the first row stays current. Pending edits are lost through
// Close. The index kc remains good after reopening because the command text cannot change while
// the dataset is open.
void DataSet::Requery() {
    QVariant key;
    const int kc = Active() ? keyColumn() : -1;
    if (kc >= 0 && m_current >= 0) key = m_rows[m_current][kc];
    Close();
    Open();
    if (!key.isNull()) LocateValue(m_fields[kc].name, key);
}

void DataSet::requireActive() const {
    if (!Active())
        throw KorvexError(tr("%1: Cannot perform this operation on a closed dataset").arg(m_name));
}

void DataSet::requireBrowseRow() const {
    requireActive();
    if (m_current < 0)
        throw KorvexError(tr("%1: Cannot perform this operation on an empty dataset").arg(m_name));
}

// A new row is posted even if nothing was entered; an edit without changes is cancelled, so no
// statement runs. When Post throws, the caller's move does not take place.
void DataSet::CheckBrowseMode() {
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_modified || m_state == State::Insert)
            Post();
        else
            Cancel();
    }
}

// Leaves m_bof and m_eof alone: callers set them beforehand, so that AfterScroll handlers see the
// right values.
void DataSet::scrollTo(int row) {
    m_current = row;
    CommandBoundary::Emit([this] { emit AfterScroll(); });
}

void DataSet::First() {
    CheckBrowseMode();
    m_bof = true;
    m_eof = m_rows.isEmpty();
    if (!m_rows.isEmpty()) scrollTo(0);
}

void DataSet::Last() {
    CheckBrowseMode();
    m_eof = true;
    m_bof = m_rows.isEmpty();
    if (!m_rows.isEmpty()) scrollTo(int(m_rows.size()) - 1);
}

// On the last row it stays there, sets m_eof and emits nothing. With 3 rows, starting from row 0,
// two calls reach rows 1 and 2 and the third sets m_eof, so a loop until the end visits the last
// row too.
void DataSet::Next() {
    CheckBrowseMode();
    m_bof = false;
    if (m_current + 1 < m_rows.size()) {
        m_eof = false;
        scrollTo(m_current + 1);
    } else {
        m_eof = true;
    }
}

// Mirrors Next: reaching row 0 does not set m_bof, only a further call from there does.
void DataSet::Prior() {
    CheckBrowseMode();
    m_eof = false;
    if (m_current > 0) {
        m_bof = false;
        scrollTo(m_current - 1);
    } else {
        m_bof = true;
    }
}

// A row out of range is ignored, though a pending edit has been posted by then. Moving to the
// current row clears the flags without an AfterScroll.
void DataSet::MoveTo(int row) {
    CheckBrowseMode();
    if (row < 0 || row >= m_rows.size()) return;
    m_bof = m_eof = false;
    if (row != m_current) scrollTo(row);
}

// Finds the first row whose value, as text, begins with `text`, case-sensitively: "12" stops at 12
// or 125, whichever comes first. Empty fields are passed over. Without a match the current row
// stays.
bool DataSet::Locate(const QString& field, const QString& text) {
    CheckBrowseMode();
    const int c = fieldOrThrow(field);
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVariant v = fromStored(c, m_rows[r][c]);
        if (!v.isNull() && v.toString().startsWith(text, Qt::CaseSensitive)) {
            m_bof = m_eof = false;
            scrollTo(r);
            return true;
        }
    }
    return false;
}

// Matches the whole value, in stored form, unlike the prefix search of Locate. The comparison as
// text lets a number match the same number held as text.
bool DataSet::LocateValue(const QString& field, const QVariant& value) {
    CheckBrowseMode();
    const int c = fieldOrThrow(field);
    const QVariant stored = toStored(c, value);
    for (int r = 0; r < m_rows.size(); ++r) {
        // The marker converts to an empty text, so without this a search for an empty text would
        // stop at a value out of range.
        if (isOutOfRange(m_rows[r][c])) continue;
        if (m_rows[r][c] == stored ||
            (!m_rows[r][c].isNull() && m_rows[r][c].toString() == stored.toString())) {
            m_bof = m_eof = false;
            scrollTo(r);
            return true;
        }
    }
    return false;
}

// The new row lives only in m_buffer until Post; m_current still points at the old row, which is
// where Cancel returns to.
void DataSet::Append() {
    CheckBrowseMode();
    m_buffer = Row(m_fields.size());
    m_changed = QVector<bool>(m_fields.size(), false);
    // New rows start with the column defaults of the table, as the engine will store them.
    for (const ColumnInfo& c : m_conn->tableColumns(m_table)) {
        // A table column the statement does not select gives -1 here; the INSERT leaves it out and
        // the engine fills in its default.
        const int i = FieldIndex(c.name);
        if (i >= 0 && m_fields[i].writable && c.defaultValue.isValid())
            m_buffer[i] = c.defaultValue;
    }
    m_state = State::Insert;
    m_editRow = -1;
    m_modified = false;
    CommandBoundary::Emit([this] { emit AfterInsert(); });
}

// Works on a copy of the row. A second call during an edit changes nothing, so values already
// entered survive.
void DataSet::Edit() {
    requireBrowseRow();
    if (m_state == State::Edit || m_state == State::Insert) return;
    m_buffer = m_rows[m_current];
    m_changed = QVector<bool>(m_fields.size(), false);
    m_editRow = m_current;
    m_state = State::Edit;
    m_modified = false;
}

// The autonumber column identifies a row for UPDATE, DELETE and Requery. With -1, rows can still
// be inserted but not updated or deleted.
int DataSet::keyColumn() const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].writable && m_fields[i].kind == FieldKind::AutoNumber) return i;
    return -1;
}

// m_rows changes only after the engine has accepted the statement; if that throws, the buffer and
// the edit or insert state remain, so the user can correct and post again.
void DataSet::Post() {
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert) return;
    // Emitted before the values are collected, so a handler can still fill in fields with
    // setValue.
    CommandBoundary::Emit([this] { emit BeforePost(); });
    const int kc = keyColumn();
    if (m_state == State::Insert) {
        // The statement depends only on which columns carry a value: built once per set.
        QVariantList values;
        // One flag per field: an autonumber, a filled text and an empty number give "010". Rows
        // with the same flags share one statement text.
        QByteArray used(m_fields.size(), '0');
        for (int i = 0; i < m_fields.size(); ++i) {
            if (!m_fields[i].writable || m_fields[i].kind == FieldKind::AutoNumber ||
                m_buffer[i].isNull())
                continue;
            used[i] = '1';
            values << m_buffer[i];
        }
        QString& text = m_insertTexts[used];
        if (text.isEmpty()) {
            QStringList cols, marks;
            for (int i = 0; i < m_fields.size(); ++i) {
                if (!m_fields[i].writable || m_fields[i].kind == FieldKind::AutoNumber ||
                    m_buffer[i].isNull())
                    continue;
                cols << QLatin1Char('"') + m_fields[i].name + QLatin1Char('"');
                marks << QStringLiteral("?");
            }
            text = cols.isEmpty() ? QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(m_table)
                                  : QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                        .arg(m_table, cols.join(QLatin1Char(',')),
                                             marks.join(QLatin1Char(',')));
        }
        // The engine assigns the key; it is put into the row so that the row can be edited or
        // deleted without a Requery.
        const qint64 id = m_conn->ExecutePrepared(text, values);
        if (kc >= 0) m_buffer[kc] = QVariant(qlonglong(id));
        // The row goes to the end whatever order the statement asks for; a Requery puts it in its
        // place.
        m_rows << m_buffer;
        m_current = int(m_rows.size()) - 1;
        m_state = State::Browse;
        m_modified = false;
        m_bof = m_eof = false;
    } else {
        if (kc < 0)
            throw KorvexError(
                tr("%1: Insufficient key column information for updating").arg(m_name));
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < m_fields.size(); ++i) {
            // Only fields set through setValue are written. If none is writable, no statement
            // runs, but the post still completes and is announced.
            if (!m_changed[i] || !m_fields[i].writable) continue;
            sets << QLatin1Char('"') + m_fields[i].name + QStringLiteral("\"=?");
            values << m_buffer[i];
        }
        if (!sets.isEmpty()) {
            // The row must still be as it was read: a card that another workstation (or
            // another program on the file) stored since is not overwritten. Values out of
            // range were never read, so they are not compared.
            const Row& read = m_rows[m_editRow];
            // Both forms treat two nulls as equal. A plain = would give null for them, and a row
            // with an empty field could never be updated.
            const QString same = m_conn->dialect() == SqlDialect::Server
                                     ? QStringLiteral(" AND \"%1\" IS NOT DISTINCT FROM ?")
                                     : QStringLiteral(" AND \"%1\" IS ?");
            QString unchanged;
            // Values must follow the order of the question marks: new values, key, then old
            // values. For fields Id, Name and Age with Name changed, the text is SET "Name"=?
            // WHERE "Id"=? AND "Name" IS ? AND "Age" IS ?, bound to the new name, the id, the old
            // name and the old age.
            values << read[kc];
            for (int i = 0; i < m_fields.size(); ++i) {
                if (i == kc || !m_fields[i].writable || isOutOfRange(read[i])) continue;
                unchanged += same.arg(m_fields[i].name);
                values << read[i];
            }
            const QString text = QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"%3\"=?%4")
                                     .arg(m_table, sets.join(QLatin1Char(',')), m_fields[kc].name,
                                          unchanged);
            int changed = 0;
            m_conn->ExecutePrepared(text, values, &changed);
            // The key or one of the old values no longer matches. The edit is dropped, and m_rows
            // keeps the values as first read until a Requery.
            if (changed == 0) {
                Cancel();
                throw KorvexError(
                    tr("This record was changed or deleted elsewhere (on another workstation) "
                       "after it was read here. Your changes were not stored, so that nothing "
                       "is overwritten; read it again and enter them once more."));
            }
        }
        // The stored values become the ones the next edit of this row is compared against.
        m_rows[m_editRow] = m_buffer;
        m_state = State::Browse;
        m_modified = false;
    }
    // The state is already Browse here, so a handler of AfterPost that moves the dataset does not
    // post a second time.
    m_buffer.clear();
    m_conn->Notify(m_table.toLower());
    CommandBoundary::Emit([this] { emit AfterPost(); });
}

// Emits no signal and leaves m_current as it was.
void DataSet::Cancel() {
    if (m_state != State::Edit && m_state != State::Insert) return;
    m_state = State::Browse;
    m_buffer.clear();
    m_modified = false;
}

// A pending edit is posted first, even on the row about to go. The row is found by its key alone;
// unlike Post, changes made elsewhere do not stop it.
void DataSet::Delete() {
    CheckBrowseMode();
    requireBrowseRow();
    const int kc = keyColumn();
    if (kc < 0)
        throw KorvexError(tr("%1: Insufficient key column information for deleting").arg(m_name));
    CommandBoundary::Emit([this] { emit BeforeDelete(); });
    m_conn->ExecutePrepared(
        QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\"=?").arg(m_table, m_fields[kc].name),
        {m_rows[m_current][kc]});
    m_conn->Notify(m_table.toLower());
    const int row = m_current;
    m_rows.removeAt(row);
    if (m_rows.isEmpty()) {
        m_current = -1;
        m_bof = m_eof = true;
    } else {
        // The following row moves up into the gap; after the last row is deleted the new last one
        // is current. Of 5 rows, deleting row 1 leaves 1 current, deleting row 4 gives min(4, 3) =
        // 3.
        m_current = std::min(row, int(m_rows.size()) - 1);
    }
    CommandBoundary::Emit([this] { emit AfterDelete(); });
    if (m_current >= 0) CommandBoundary::Emit([this] { emit AfterScroll(); });
}

QStringList DataSet::FieldNames() const {
    QStringList l;
    for (const Field& f : m_fields)
        l << f.name;
    return l;
}

int DataSet::FieldIndex(const QString& name) const {
    // Most callers spell the name as the statement does: an exact match first is cheap.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name == name) return i;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int DataSet::fieldOrThrow(const QString& name) const {
    requireActive();
    const int i = FieldIndex(name);
    if (i < 0) throw KorvexError(tr("%1: Field '%2' not found").arg(m_name, name));
    return i;
}

// The reference points into m_buffer or m_rows, so it must not be kept across a post, a cancel or
// a move. During an insert it works even when the dataset has no rows.
const DataSet::Row& DataSet::currentValues() const {
    if (m_state == State::Edit || m_state == State::Insert) return m_buffer;
    requireBrowseRow();
    return m_rows[m_current];
}

QVariant DataSet::fromStored(int col, const QVariant& v) const {
    // Shown as a null text whatever the field's kind, so callers treat it like an empty field.
    if (isOutOfRange(v)) return QVariant(QMetaType::fromType<QString>());
    if (v.isNull()) return v;
    switch (m_fields[col].kind) {
    case FieldKind::DateTime:
        return fromStoredDate(v.toDouble());
    case FieldKind::Bool:
        return v.toLongLong() != 0;
    case FieldKind::AutoNumber:
    case FieldKind::Integer:
        return v.toLongLong();
    case FieldKind::Float:
        return v.toDouble();
    default:
        return v.toString();
    }
}

// The inverse of fromStored; null becomes an invalid variant, which Post leaves out of an INSERT
// and binds as null in an UPDATE.
QVariant DataSet::toStored(int col, const QVariant& v) const {
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (m_fields[col].kind) {
    case FieldKind::DateTime:
        if (v.metaType().id() == QMetaType::QDate) return toStoredDate(v.toDate());
        if (v.metaType().id() == QMetaType::QDateTime) return toStoredDate(v.toDateTime());
        // A number is taken to be in the stored date form already.
        return v.toDouble();
    case FieldKind::Bool:
        // asString gives "True" and "False"; toLongLong would turn both into 0, so the words are
        // recognised first.
        if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return 1;
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return 0;
        }
        return v.toLongLong() != 0 ? 1 : 0;
    case FieldKind::AutoNumber:
    case FieldKind::Integer: {
        if (v.metaType().id() == QMetaType::QString) {
            bool ok = false;
            // Spaces around the number are accepted, so " 12 " gives 12; an empty text or "1.5" is
            // refused instead of being stored as 0.
            const qlonglong n = v.toString().trimmed().toLongLong(&ok);
            if (!ok) throw KorvexError(tr("'%1' is not a valid integer value").arg(v.toString()));
            return n;
        }
        return v.toLongLong();
    }
    case FieldKind::Float:
        return v.toDouble();
    default:
        return v.toString();
    }
}

QVariant DataSet::value(const QString& field) const {
    const int c = fieldOrThrow(field);
    return fromStored(c, currentValues()[c]);
}

// Reads m_rows, not the buffer: a row being edited shows its old values here until Post. A
// position outside the rows or fields gives an invalid variant.
QVariant DataSet::valueAt(int row, int col) const {
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= m_fields.size()) return {};
    return fromStored(col, m_rows[row][col]);
}

QString DataSet::asString(const QString& field) const {
    const QVariant v = value(field);
    if (v.isNull()) return QString();
    if (v.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? QLocale().toString(dt.date(), QLocale::ShortFormat)
                                        : QLocale().toString(dt, QLocale::ShortFormat);
    }
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

// An empty field reads as 0, so a caller that must tell the two apart uses value().
int DataSet::asInteger(const QString& field) const {
    const QVariant v = value(field);
    return v.isNull() ? 0 : int(v.toLongLong());
}

bool DataSet::asBoolean(const QString& field) const {
    return value(field).toBool();
}

// An empty field gives an invalid date.
QDate DataSet::asDate(const QString& field) const {
    return value(field).toDateTime().date();
}

QDateTime DataSet::asDateTime(const QString& field) const {
    return value(field).toDateTime();
}

double DataSet::asFloat(const QString& field) const {
    return value(field).toDouble();
}

// The value is converted before the buffer is touched, so a text that is no valid integer throws
// and leaves the field as it was.
void DataSet::setValue(const QString& field, const QVariant& v) {
    const int c = fieldOrThrow(field);
    if (m_state != State::Edit && m_state != State::Insert)
        throw KorvexError(tr("%1: Dataset not in edit or insert mode").arg(m_name));
    QVariant stored = toStored(c, v);
    // A window that writes back every field it shows (the card dialog) leaves a blank as it is.
    if (isOutOfRange(m_buffer[c]) && isBlankAsShown(stored)) return;
    m_buffer[c] = std::move(stored);
    // Marks the column for the UPDATE even if the new value equals the old one. It also ends the
    // protection of a value out of range, which is now replaced.
    m_changed[c] = true;
    m_modified = true;
}

