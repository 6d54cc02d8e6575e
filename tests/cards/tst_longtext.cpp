// Texts of any length in the windows: grid cells and labels show an elided first line, and a
// memo shows a paragraph of a megabyte in pieces while the field keeps the text exactly as it
// was, through typing, pasting, copying and undoing.
#include "cards/dbcontrols.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <memory>

namespace {
const QChar kEllipsis(0x2026);

// A paragraph without a single blank: the hardest case for wrapping.
QString unbroken(int length) {
    QString s;
    s.reserve(length);
    for (int i = 0; i < length; ++i)
        s += QChar(QLatin1Char('a' + i % 26));
    return s;
}

// A card whose history text is `text`, open in a data set.
struct CardWithText {
    QTemporaryDir dir;
    Connection connection;
    std::unique_ptr<DataSet> cards;
    explicit CardWithText(const QString& text) {
        const QString file = fixtures::makeDatabase(
            dir.filePath("cards.vlm"),
            {"INSERT INTO Card_Index (Number, Famili, Anam) VALUES (1, 'Ivanova', 'short')"});
        connection.setConnectionString(Connection::BuildConnectionString(file));
        connection.Open();
        cards = std::make_unique<DataSet>(&connection, QStringLiteral("cards"));
        cards->setCommandText(QStringLiteral("select * from Card_Index"));
        cards->Open();
        cards->Edit();
        cards->setValue("Anam", text);
        cards->Post();
    }
};

int longestParagraph(const QTextDocument* d) {
    int longest = 0;
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next())
        longest = std::max(longest, b.length() - 1);
    return longest;
}
} // namespace

class TestLongText : public QObject {
    Q_OBJECT
private slots:
    void shownLine_data();
    void shownLine();
    void memoShowsALongParagraphInPieces();
    void memoEditsKeepTheText();
    void hiddenMemoLoadsWhenShown();
    void shortTextsAreShownAsTheyAre();
};

void TestLongText::shownLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short") << "Ivanova" << "Ivanova";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("two lines") << "first\nsecond" << QString("first") + kEllipsis;
    QTest::newRow("windows line end") << "first\r\nsecond" << QString("first") + kEllipsis;
    QTest::newRow("a megabyte on one line")
        << QString(1 << 20, 'x') << QString(200, 'x') + kEllipsis;
    QTest::newRow("exactly the width") << QString(200, 'y') << QString(200, 'y');
}

void TestLongText::shownLine() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(::shownLine(text), shown);
}

void TestLongText::memoShowsALongParagraphInPieces() {
    const QString text = "Before\n" + unbroken(700000) + "\n" +
                         QString("word ").repeated(2000) + "\nAfter";
    CardWithText card(text);
    TDBMemo memo(card.cards.get(), "Anam");
    QCOMPARE(memo.text(), text);
    QVERIFY(longestParagraph(memo.document()) <= TDBMemo::kPiece);
    QCOMPARE(memo.document()->firstBlock().text(), QStringLiteral("Before"));
    QCOMPARE(memo.document()->lastBlock().text(), QStringLiteral("After"));
    // A text with blanks is cut after one of them.
    const QTextBlock words = memo.document()->findBlock(memo.document()->lastBlock().position() - 2);
    QVERIFY(words.text().startsWith("word "));
    // Showing it is no edit of the card.
    QCOMPARE(card.cards->state(), DataSet::State::Browse);
}

void TestLongText::memoEditsKeepTheText() {
    const QString text = unbroken(9000);
    CardWithText card(text);
    TDBMemo memo(card.cards.get(), "Anam");
    QVERIFY(memo.document()->blockCount() >= 9);
    const int second = memo.document()->findBlockByNumber(1).position(); // where a piece begins

    // Enter in the middle of a piece: one line break in the text, where it was typed.
    QTextCursor c = memo.textCursor();
    c.setPosition(second + 10);
    memo.setTextCursor(c);
    QTest::keyClick(&memo, Qt::Key_Return);
    QString expected = text;
    expected.insert(1000 + 10, '\n');
    QCOMPARE(memo.text(), expected);
    QCOMPARE(card.cards->asString("Anam"), expected);
    memo.undo();
    QCOMPARE(memo.text(), text);
    memo.redo();
    QCOMPARE(memo.text(), expected);
    memo.undo();

    // Enter at the very start of a piece, then Backspace: the break typed, then taken back.
    c.setPosition(second);
    memo.setTextCursor(c);
    QTest::keyClick(&memo, Qt::Key_Return);
    expected = text;
    expected.insert(1000, '\n');
    QCOMPARE(memo.text(), expected);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QCOMPARE(memo.text(), text);

    // Backspace at the start of a piece takes the character before the piece.
    c.setPosition(memo.document()->findBlockByNumber(1).position());
    memo.setTextCursor(c);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    expected = text;
    expected.remove(999, 1);
    QCOMPARE(memo.text(), expected);
    memo.undo();
    QCOMPARE(memo.text(), text);

    // Pasting lines into a piece keeps their line breaks; copying across pieces gives the text.
    c.setPosition(second + 5);
    memo.setTextCursor(c);
    auto* pasted = new QMimeData;
    pasted->setText("x\ny");
    QApplication::clipboard()->setMimeData(pasted);
    memo.paste();
    expected = text;
    expected.insert(1005, "x\ny");
    QCOMPARE(memo.text(), expected);
    memo.undo();
    QCOMPARE(memo.text(), text);
    c.setPosition(second - 20);
    c.setPosition(second + 20, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
    memo.copy();
    QCOMPARE(QApplication::clipboard()->text(), text.mid(981, 39));

    // What was typed is stored as the field's text.
    card.cards->Post();
    DataSet again(&card.connection, QStringLiteral("again"));
    again.setCommandText(QStringLiteral("select * from Card_Index"));
    again.Open();
    QCOMPARE(again.asString("Anam"), memo.text());
}

void TestLongText::hiddenMemoLoadsWhenShown() {
    CardWithText card(QStringLiteral("first card"));
    QWidget page;
    TDBMemo memo(card.cards.get(), "Anam", &page);
    memo.LoadWhenShown();
    // Hidden, the field's text is there for whoever asks, but not yet in the editor.
    card.cards->Edit();
    card.cards->setValue("Anam", QStringLiteral("changed while hidden"));
    card.cards->Post();
    QCOMPARE(memo.text(), QStringLiteral("changed while hidden"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("first card"));
    page.show();
    QCOMPARE(memo.toPlainText(), QStringLiteral("changed while hidden"));
    QCOMPARE(memo.text(), QStringLiteral("changed while hidden"));
    // Shown, it follows the field at once; what is typed goes into the field.
    card.cards->Edit();
    card.cards->setValue("Anam", QStringLiteral("while shown"));
    card.cards->Post();
    QCOMPARE(memo.toPlainText(), QStringLiteral("while shown"));
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, QStringLiteral("!"));
    QCOMPARE(card.cards->asString(QStringLiteral("Anam")), QStringLiteral("while shown!"));
    // Hidden again: a new text waits for the next show, and nothing typed is lost to it.
    page.hide();
    card.cards->Post();
    card.cards->Edit();
    card.cards->setValue("Anam", QStringLiteral("next card"));
    card.cards->Post();
    QCOMPARE(memo.toPlainText(), QStringLiteral("while shown!"));
    QCOMPARE(memo.text(), QStringLiteral("next card"));
    page.show();
    QCOMPARE(memo.toPlainText(), QStringLiteral("next card"));
}

void TestLongText::shortTextsAreShownAsTheyAre() {
    const QString text = "one\n" + QString("x").repeated(TDBMemo::kLongParagraph) + "\nthree";
    CardWithText card(text);
    TDBMemo memo(card.cards.get(), "Anam");
    QCOMPARE(memo.document()->blockCount(), 3);
    QCOMPARE(memo.toPlainText(), text);
    QCOMPARE(memo.text(), text);
}

QTEST_MAIN(TestLongText)
#include "tst_longtext.moc"
