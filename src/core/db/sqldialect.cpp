/*
 * Rewrites a statement for the chosen engine in two passes. translateSql first scans the text from
 * left to right, quoting, lowering or replacing words and collecting parameters; collateTextSorts
 * then tokenizes that result, finds the ORDER BY terms and inserts the collation. Both passes step
 * over quoted runs with skipQuoted, so a word inside a literal is not taken for a keyword or a
 * parameter. firstTableOf is a separate scan of a statement's text.
 */
#include "db/sqldialect.h"

namespace {
bool isIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Copies a quoted run starting at i (quote char q, doubled quote = literal quote).
int skipQuoted(const QString& s, int i, QChar close) {
    // The result is the index just past the closing quote, so callers can go on from there: for
    // 'it''s' at 0 it is 7. A run that never closes ends at s.size(). Brackets have no doubled
    // form here, so the first ] closes them.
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

// Tokens of a statement, as far as the ORDER BY pass needs them.
struct Token {
    enum Kind { Word, QuotedName, Literal, Punct } kind;
    int start;
    int end;
};

// Blanks and line comments leave no token, so the next token is the next meaningful piece of the
// statement. A number comes out as a Word, and :Card as a colon and a Word.
QList<Token> tokenize(const QString& s) {
    QList<Token> out;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
            const int end = s.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? s.size() : end;
        } else if (c == QLatin1Char('\'')) {
            const int end = skipQuoted(s, i, c);
            out.append({Token::Literal, i, end});
            i = end;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const int end = skipQuoted(s, i, c == QLatin1Char('[') ? QLatin1Char(']') : c);
            out.append({Token::QuotedName, i, end});
            i = end;
        } else if (isIdentChar(c)) {
            int j = i;
            while (j < s.size() && isIdentChar(s[j]))
                ++j;
            out.append({Token::Word, i, j});
            i = j;
        } else {
            out.append({Token::Punct, i, i + 1});
            ++i;
        }
    }
    return out;
}

// Appends COLLATE kTextCollation to the ORDER BY terms that are a text column: `col`,
// `t.col`, `"col"`, each optionally followed by ASC or DESC. Expressions are left alone.
QString collateTextSorts(const QString& s, const QSet<QString>& textColumns,
                         const char* collation) {
    if (textColumns.isEmpty()) return s;
    const QList<Token> tokens = tokenize(s);
    const int n = int(tokens.size());
    auto text = [&](int i) {
        return QStringView(s).mid(tokens[i].start, tokens[i].end - tokens[i].start);
    };
    auto isWord = [&](int i, const char* w) {
        return i < n && tokens[i].kind == Token::Word &&
               text(i).compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    auto isPunct = [&](int i, char p) {
        return i < n && tokens[i].kind == Token::Punct && s[tokens[i].start] == QLatin1Char(p);
    };
    auto isName = [&](int i) {
        return i < n && (tokens[i].kind == Token::QuotedName ||
                         (tokens[i].kind == Token::Word && !s[tokens[i].start].isDigit()));
    };
    auto nameOf = [&](int i) {
        const QStringView t = text(i);
        return (tokens[i].kind == Token::QuotedName ? t.mid(1, t.size() - 2) : t)
            .toString()
            .toLower();
    };
    // Nesting depth before each token.
    QList<int> depth(n);
    // A closing parenthesis lowers the depth before it is stored and an opening one raises it
    // after, so both carry the depth outside them: f ( x ) gets 0 0 1 0.
    for (int i = 0, d = 0; i < n; ++i) {
        if (isPunct(i, ')')) --d;
        depth[i] = d;
        if (isPunct(i, '(')) ++d;
    }
    QList<int> inserts; // positions in `s`
    for (int i = 0; i + 1 < n; ++i) {
        if (!isWord(i, "order") || !isWord(i + 1, "by")) continue;
        const int d = depth[i];
        int j = i + 2;
        while (j < n) {
            const int start = j;
            // A term ends at a comma, semicolon, LIMIT or OFFSET on the level of its ORDER BY, or
            // where the depth falls below that level, as at the parenthesis closing a subquery.
            // The comma inside f(a, b) lies deeper and does not end it.
            while (j < n && depth[j] >= d &&
                   !(depth[j] == d && (isPunct(j, ',') || isPunct(j, ';') || isWord(j, "limit") ||
                                       isWord(j, "offset"))))
                ++j;
            // One term: [start, j).
            int k = start;
            int column = -1;
            if (isName(k)) {
                column = k++;
                if (isPunct(k, '.') && isName(k + 1)) {
                    column = k + 1;
                    k += 2;
                }
            }
            if (isWord(k, "asc") || isWord(k, "desc")) ++k;
            // k reaches j only when the term holds nothing but the name and its direction;
            // lower(Name) leaves k at the parenthesis. The position kept is the end of the name,
            // since COLLATE has to stand before ASC or DESC.
            if (column >= 0 && k == j && textColumns.contains(nameOf(column)))
                inserts << tokens[column].end;
            if (!isPunct(j, ',') || depth[j] != d) break;
            ++j;
        }
        i = j - 1;
    }
    QString out = s;
    // Inserting from the last position back keeps the earlier positions valid, as they were
    // measured in the text without insertions.
    for (auto it = inserts.crbegin(); it != inserts.crend(); ++it)
        out.insert(*it, QStringLiteral(" COLLATE ") + QLatin1String(collation));
    return out;
}
} // namespace

TranslatedSql translateSql(const QString& sql, const QStringList& parameterNames,
                           const QSet<QString>& textColumns, SqlDialect dialect) {
    const bool server = dialect == SqlDialect::Server;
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
            if (server && c != QLatin1Char('\'')) {
                // A quoted name: the server knows it in lower case, and only in double quotes.
                QString name = sql.mid(i + 1, end - i - 2);
                // A doubled quote inside the name is reduced to one here and a double quote is
                // doubled again below, so the name keeps its characters when the kind of quote
                // changes.
                if (c != QLatin1Char('[')) name.replace(QString(2, close), QString(close));
                out.text += QLatin1Char('"') +
                            name.toLower().replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                            QLatin1Char('"');
            } else {
                out.text += QStringView(sql).mid(i, end - i);
            }
            prevSignificant = close;
            i = end;
            continue;
        }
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
        // A letter right after a digit starts no word, so the e of 1e5 is copied as it stands.
        if (isIdentStart(c) && !(i > 0 && (sql[i - 1].isDigit()))) {
            int j = i;
            while (j < sql.size() && isIdentChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            // This test ignores a preceding dot, so TI.Index becomes TI."Index". A quoted name is
            // case-sensitive on the server, where the column is lower case, hence the lowering.
            if (word.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0) {
                out.text += QLatin1Char('"') + (server ? word.toLower() : word) + QLatin1Char('"');
            } else if (server && prevSignificant != QLatin1Char('.') &&
                       (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                        word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)) {
                out.text += word.size() == 4 ? QLatin1Char('1') : QLatin1Char('0');
            } else if (prevSignificant != QLatin1Char('.') &&
                       parameterNames.contains(word, Qt::CaseInsensitive)) {
                // The parameter takes its spelling from parameterNames and not from the statement,
                // because ReadStatementRows looks the values up by exact name. With the parameter
                // Card, WHERE index = card becomes WHERE "index" = :Card.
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
    // This runs on the translated text, where a parameter starts with a colon, so a parameter in
    // ORDER BY is not mistaken for a column of the same name.
    out.text = collateTextSorts(out.text, textColumns,
                                server ? kServerTextCollation : kTextCollation);
    return out;
}

// For "select *from Card_Index" this gives Card_Index, in the statement's own spelling. The result
// is empty when there is no FROM, or when something other than a bare name follows it, such as a
// parenthesis or a quoted name.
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
