/*
 * Rewrites SQL text in one left-to-right pass and finds the table a statement reads from. Both
 * scanners step over quoted runs with skipQuoted and take identifiers whole, so a keyword or
 * parameter name inside a longer word does not match. No SQL is parsed beyond that.
 */
#include "sqldialect.h"

namespace {
bool isIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Copies a quoted run starting at i (quote char q, doubled quote = literal quote).
int skipQuoted(const QString& s, int i, QChar close) {
    int j = i + 1;
    while (j < s.size()) {
        if (s[j] == close) {
            if (j + 1 < s.size() && s[j + 1] == close && close != QLatin1Char(']')) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return j;
}
} // namespace

// With Id_Klient as parameter name, "select index from T where k.Id_Klient = id_klient" becomes
// "select "index" from T where k.Id_Klient = :Id_Klient", and parameters holds Id_Klient once.
// Each branch copies its piece and moves i past it; what no branch claims is copied as a single
// character.
TranslatedSql translateSql(const QString& sql, const QStringList& parameterNames) {
    TranslatedSql out;
    out.text.reserve(sql.size() + 16);
    int i = 0;
    QChar prevSignificant; // last non-blank character copied, to spot "x.index"
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
            c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int end = skipQuoted(sql, i, close);
            out.text += QStringView(sql).mid(i, end - i);
            prevSignificant = close;
            i = end;
            continue;
        }
        // A line comment is copied unchanged, so words in it never become parameters. The newline
        // is left for the next round, and prevSignificant keeps its value from before the comment.
        if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            const int stop = end < 0 ? sql.size() : end;
            out.text += QStringView(sql).mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && isIdentStart(sql[i + 1])) {
            // Already a named parameter.
            int j = i + 1;
            while (j < sql.size() && isIdentChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!out.parameters.contains(name, Qt::CaseInsensitive)) out.parameters << name;
            out.text += QStringView(sql).mid(i, j - i);
            prevSignificant = sql[j - 1];
            i = j;
            continue;
        }
        // A letter right after a digit, such as the e in 1e5, does not start a word.
        if (isIdentStart(c) && !(i > 0 && (sql[i - 1].isDigit()))) {
            int j = i;
            while (j < sql.size() && isIdentChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            if (word.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0) {
                // Quoted after a dot as well; the dot test below only keeps a qualified column
                // from being taken for a parameter of the same name.
                out.text += QLatin1Char('"') + word + QLatin1Char('"');
            } else if (prevSignificant != QLatin1Char('.') &&
                       parameterNames.contains(word, Qt::CaseInsensitive)) {
                // The spelling from parameterNames replaces the statement's own, so the caller can
                // bind by the names it passed in.
                QString canonical;
                for (const QString& p : parameterNames)
                    if (p.compare(word, Qt::CaseInsensitive) == 0) canonical = p;
                if (!out.parameters.contains(canonical)) out.parameters << canonical;
                out.text += QLatin1Char(':') + canonical;
            } else {
                out.text += word;
            }
            prevSignificant = sql[j - 1];
            i = j;
            continue;
        }
        out.text += c;
        if (!c.isSpace()) prevSignificant = c;
        ++i;
    }
    return out;
}

// "select *from Diag order by x" gives "Diag". The result is empty when there is no FROM, or when
// the first non-blank character after it cannot belong to an identifier, such as an opening
// parenthesis.
QString firstTableOf(const QString& sql) {
    // Find the FROM keyword outside quotes, then the identifier after it.
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipQuoted(sql, i, c);
            continue;
        }
        if (isIdentStart(c)) {
            int j = i;
            while (j < sql.size() && isIdentChar(sql[j]))
                ++j;
            if (sql.mid(i, j - i).compare(QLatin1String("from"), Qt::CaseInsensitive) == 0) {
                int k = j;
                while (k < sql.size() && sql[k].isSpace())
                    ++k;
                int e = k;
                while (e < sql.size() && isIdentChar(sql[e]))
                    ++e;
                return sql.mid(k, e - k);
            }
            i = j;
            continue;
        }
        ++i;
    }
    return {};
}
