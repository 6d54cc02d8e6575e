// Renders the auricle pictures of the diagnosis page from the reference drawing:
//   makepics <auricle.svg> <etalon.ett> <hidden_points.txt> <output folder>
// The drawing holds the left auricle seen from the front and from behind, side by side, each
// 250 x 391 pixels. Every picture is one of these views in one of two styles (the natural
// auricle, or its cartilage inside the skin contour), with or without the points of the
// template on it. A point is a small navy circle centred where its 9 x 9 marker centres:
// a thin ring where it can be seen, a solid one where it lies hidden (inner surface of the
// tragus, under a fold), as the two symbols of the page's legend.
// The right auricle is the mirror image of the left: its marker goes to 240 - X1, so a point
// at pixel column x on a left picture is at column 248 - x on the right one.
// Same sources, same bytes: nothing but the drawing and the point table goes into a picture.
// Each file is written under a temporary name and renamed into place.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSvgRenderer>
#include <QVariant>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>

namespace {
constexpr int kWidth = 250; // each picture, and each view of the drawing
constexpr int kHeight = 391;
constexpr int kMirror = 248; // right column = kMirror - left column
constexpr int kJpegQuality = 92;
const QColor kPointColour(0, 0, 128); // navy, as the legend

struct Point {
    int number;
    int x1, y1;
    bool back;
};

enum class Style { Natural, Cartilage };

struct Picture {
    const char* left;
    const char* right;
    bool back;
    Style style;
    bool points;
};

// The files the diagnosis page loads, by kind of picture.
const Picture kPictures[] = {
    {"UXO_Clear_2_L.jpg", "UXO_Clear_2_R.jpg", false, Style::Natural, false},
    {"UXO_ClearBack_L_3.jpg", "UXO_ClearBack_R_3.jpg", true, Style::Natural, false},
    {"Uho_points_Lg.jpg", "Uho_points_Rg.jpg", false, Style::Natural, true},
    {"UXO_PointsBack_L_3.jpg", "UXO_PointsBack_R_3.jpg", true, Style::Natural, true},
    {"Uho_points_hrjsh_L3g_Clear.jpg", "Uho_points_hrjsh_R3g_Clear.jpg", false, Style::Cartilage,
     false},
    {"HRJSH_ClearBack_L_3.jpg", "HRJSH_ClearBack_R_3.jpg", true, Style::Cartilage, false},
    {"Uho_points_hrjsh_L3g.jpg", "Uho_points_hrjsh_R3g.jpg", false, Style::Cartilage, true},
    {"HRJSH_PointsBack_L_3.jpg", "HRJSH_PointsBack_R_3.jpg", true, Style::Cartilage, true},
};

// Parts of the drawing that are notes for the reader of the drawing, not part of the ear.
const QSet<QString> kNotes = {QStringLiteral("front-labels"), QStringLiteral("back-labels"),
                              QStringLiteral("back-points")};

// The cartilage style: skin parts become a plain contour, cartilage a bluish grey plate.
struct Paint {
    const char* fill;   // nullptr: keep
    const char* stroke; // nullptr: keep
};
const QHash<QString, Paint>& cartilagePaint() {
    static const QHash<QString, Paint> paint = {
        // skin: the contour only
        {QStringLiteral("front-outline"), {"#ffffff", "#3a3a3a"}},
        {QStringLiteral("back-outline"), {"#ffffff", "#3a3a3a"}},
        {QStringLiteral("ear-canal"), {"#6d6d6d", nullptr}},
        {QStringLiteral("lobule-line"), {nullptr, "#7a7a7a"}},
        {QStringLiteral("ear-root"), {"#ececec", "#7a7a7a"}},
        // cartilage
        {QStringLiteral("helix"), {nullptr, "#c9d6e3"}},
        {QStringLiteral("helix-fold"), {nullptr, "#5d7591"}},
        {QStringLiteral("crus-of-helix"), {nullptr, "#c9d6e3"}},
        {QStringLiteral("scapha"), {nullptr, "#b4c4d6"}},
        {QStringLiteral("triangular-fossa"), {"#aebfd2", "#5d7591"}},
        {QStringLiteral("cymba-conchae"), {"#a7b9cd", "#5d7591"}},
        {QStringLiteral("cavum-conchae"), {"#a2b5ca", "#5d7591"}},
        {QStringLiteral("tragus"), {"#c9d6e3", "#4a6482"}},
        {QStringLiteral("antitragus"), {"#c9d6e3", "#4a6482"}},
        {QStringLiteral("eminence-of-concha"), {"#c9d6e3", "#5d7591"}},
        {QStringLiteral("eminence-of-triangular-fossa"), {"#c9d6e3", "#5d7591"}},
        {QStringLiteral("posterior-groove"), {nullptr, "#8197b0"}},
        {QStringLiteral("back-helix"), {nullptr, "#5d7591"}},
    };
    return paint;
}
// Inside the antihelix group the two strokes are its edge and its ridge.
const char* cartilageAntihelixStroke(int index) {
    return index == 0 ? "#8da2ba" : "#dbe4ee";
}

// What of the drawing goes into one rendering.
enum class Layer {
    All,        // everything but the notes
    Silhouette, // the outline of each view only, as drawn
    Inside,     // the area inside the outline, opaque black
    Edge,       // the line of the outline only
};
const QSet<QString> kOutlines = {QStringLiteral("front-outline"), QStringLiteral("back-outline")};

// The drawing without its notes, in the chosen style, reduced to the chosen layer.
QByteArray restyle(const QByteArray& svg, Style style, Layer layer) {
    QXmlStreamReader in(svg);
    QByteArray out;
    QXmlStreamWriter w(&out);
    int skipDepth = 0;     // > 0 while inside a left-out element
    QString group;         // id of the innermost group with an id
    int antihelixPath = 0; // index of the next path in the antihelix group
    while (!in.atEnd()) {
        in.readNext();
        if (skipDepth > 0) {
            if (in.isStartElement())
                ++skipDepth;
            else if (in.isEndElement())
                --skipDepth;
            continue;
        }
        switch (in.tokenType()) {
        case QXmlStreamReader::StartDocument:
            w.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            w.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement: {
            QXmlStreamAttributes attrs = in.attributes();
            const QString id = attrs.value(QStringLiteral("id")).toString();
            const bool container =
                in.name() == QLatin1String("svg") || in.name() == QLatin1String("g");
            if (kNotes.contains(id) ||
                (layer != Layer::All && !container && !kOutlines.contains(id))) {
                skipDepth = 1;
                break;
            }
            if (in.name() == QLatin1String("g") && !id.isEmpty()) group = id;
            const char* fill = nullptr;
            const char* stroke = nullptr;
            if (style == Style::Cartilage) {
                if (cartilagePaint().contains(id)) {
                    fill = cartilagePaint()[id].fill;
                    stroke = cartilagePaint()[id].stroke;
                } else if (group == QLatin1String("antihelix") &&
                           in.name() == QLatin1String("path")) {
                    stroke = cartilageAntihelixStroke(antihelixPath++);
                }
            }
            if (!container && layer == Layer::Inside) {
                fill = "#000000";
                stroke = "none";
            } else if (!container && layer == Layer::Edge) {
                fill = "none";
            }
            QXmlStreamAttributes changed;
            for (const QXmlStreamAttribute& a : attrs) {
                if (fill && a.name() == QLatin1String("fill"))
                    changed.append(a.name().toString(), QLatin1String(fill));
                else if (stroke && a.name() == QLatin1String("stroke"))
                    changed.append(a.name().toString(), QLatin1String(stroke));
                else
                    changed.append(a);
            }
            if (!in.namespaceUri().isEmpty() && in.name() == QLatin1String("svg"))
                w.writeDefaultNamespace(in.namespaceUri().toString());
            w.writeStartElement(in.name().toString());
            w.writeAttributes(changed);
            break;
        }
        case QXmlStreamReader::EndElement:
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (!in.isWhitespace()) w.writeCharacters(in.text().toString());
            break;
        default:
            break;
        }
    }
    if (in.hasError()) return {};
    return out;
}

// One layer rendered whole, on a transparent ground: the front view in columns 0..249, the
// back view in 250..499.
QImage renderLayer(const QByteArray& svg, Style style, Layer layer) {
    QSvgRenderer renderer(restyle(svg, style, layer));
    if (!renderer.isValid()) return {};
    QImage image(2 * kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, 2 * kWidth, kHeight));
    return image;
}

// The drawing in one style. Every part of the auricle is kept inside its outline (a band drawn
// with round ends would otherwise stick out of the rim), and the outline is drawn last.
QImage render(const QByteArray& svg, Style style) {
    const QImage silhouette = renderLayer(svg, style, Layer::Silhouette);
    QImage parts = renderLayer(svg, style, Layer::All);
    const QImage inside = renderLayer(svg, style, Layer::Inside);
    const QImage edge = renderLayer(svg, style, Layer::Edge);
    if (silhouette.isNull() || parts.isNull() || inside.isNull() || edge.isNull()) return {};
    {
        QPainter p(&parts);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, inside);
    }
    QImage image(2 * kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawImage(0, 0, silhouette);
    p.drawImage(0, 0, parts);
    p.drawImage(0, 0, edge);
    return image;
}

void drawPoints(QImage& view, const QList<Point>& points, const QSet<int>& hidden, bool back) {
    QPainter p(&view);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Point& pt : points) {
        if (pt.back != back) continue;
        // The marker covers pixels X1 .. X1 + 8; its centre pixel is X1 + 4.
        const QPointF c(pt.x1 + 4.5, pt.y1 + 4.5);
        if (hidden.contains(pt.number)) {
            p.setPen(Qt::NoPen);
            p.setBrush(kPointColour);
            p.drawEllipse(c, 3.5, 3.5);
        } else {
            p.setPen(QPen(kPointColour, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 2.9, 2.9);
        }
    }
}

// The right auricle: pixel column x of the left picture goes to column kMirror - x.
QImage mirrored(const QImage& left) {
    QImage right(left.size(), left.format());
    right.fill(Qt::white);
    QPainter p(&right);
    p.drawImage(kMirror - (kWidth - 1), 0, left.mirrored(true, false));
    return right;
}

bool save(const QImage& image, const QString& file) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&out, "jpg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QList<Point> readPoints(const QString& file, QString* error) {
    QList<Point> points;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("points"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(db);
        if (!db.open() ||
            !q.exec(QStringLiteral(
                "SELECT Nomer_Toch, X1, Y1, Location FROM Table_Toch_Krv ORDER BY Nomer_Toch"))) {
            *error = db.lastError().text() + q.lastError().text();
        } else {
            while (q.next())
                points << Point{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                                q.value(3).toInt() != 0};
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("points"));
    return points;
}

// Point numbers, one or more a line, separated by blanks; '#' starts a comment.
QSet<int> readNumbers(const QString& file, QString* error) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = in.errorString();
        return {};
    }
    QSet<int> numbers;
    for (const QByteArray& raw : in.readAll().split('\n')) {
        const QByteArray line = raw.left(raw.indexOf('#') < 0 ? raw.size() : raw.indexOf('#'));
        for (const QByteArray& word : line.simplified().split(' ')) {
            if (word.isEmpty()) continue;
            bool ok = false;
            const int n = word.toInt(&ok);
            if (!ok) {
                *error = QStringLiteral("not a point number: ") + QString::fromUtf8(word);
                return {};
            }
            numbers.insert(n);
        }
    }
    return numbers;
}

int fail(const QString& message) {
    std::fprintf(stderr, "makepics: %s\n", qPrintable(message));
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: makepics <auricle.svg> <etalon.ett> <hidden_points.txt> "
                             "<output folder>\n");
        return 2;
    }
    QFile svgFile(args[1]);
    if (!svgFile.open(QIODevice::ReadOnly)) return fail(args[1] + ": " + svgFile.errorString());
    const QByteArray svg = svgFile.readAll();

    QString error;
    const QList<Point> points = readPoints(args[2], &error);
    if (!error.isEmpty()) return fail(args[2] + ": " + error);
    if (points.isEmpty()) return fail(args[2] + ": no points");
    const QSet<int> hidden = readNumbers(args[3], &error);
    if (!error.isEmpty()) return fail(args[3] + ": " + error);

    const QString folder = args[4];
    if (!QDir().mkpath(folder)) return fail(QStringLiteral("cannot make ") + folder);

    QHash<int, QImage> drawings; // by style
    for (Style style : {Style::Natural, Style::Cartilage}) {
        const QImage image = render(svg, style);
        if (image.isNull()) return fail(args[1] + ": not a drawing");
        drawings.insert(int(style), image);
    }
    for (const Picture& pic : kPictures) {
        QImage left = drawings[int(pic.style)].copy(pic.back ? kWidth : 0, 0, kWidth, kHeight);
        if (pic.points) drawPoints(left, points, hidden, pic.back);
        for (const auto& [image, name] :
             {std::pair{left, pic.left}, std::pair{mirrored(left), pic.right}}) {
            const QString file = QDir(folder).filePath(QLatin1String(name));
            if (!save(image, file)) return fail(QStringLiteral("cannot write ") + file);
        }
    }
    return 0;
}
