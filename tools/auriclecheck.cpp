// Draws the point positions of a template database onto the reference drawing of the
// auricle, so that a person can see at a glance whether every point sits on its place:
//   auriclecheck <auricle.svg> <etalon.ett> <output.png>
// The picture is drawn at twice the size; front points (Location = 0) go on the front view,
// back points on the back view, each as a red dot at the marker's centre with its number.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSvgRenderer>
#include <QVariant>
#include <cstdio>

namespace {
constexpr int kScale = 2;
constexpr int kPanelWidth = 250;    // each view of the drawing is one 250 x 391 picture
constexpr double kMarkerHalf = 4.5; // the marker is 9 x 9 pixels from (X1, Y1)

struct Point {
    int number;
    int x1, y1;
    bool back;
};

QList<Point> readPoints(const QString& file, QString* error) {
    QList<Point> points;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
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
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return points;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: auriclecheck <auricle.svg> <etalon.ett> <output.png>\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "auriclecheck: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QString error;
    const QList<Point> points = readPoints(args[2], &error);
    if (!error.isEmpty() || points.isEmpty()) {
        std::fprintf(stderr, "auriclecheck: %s\n",
                     qPrintable(error.isEmpty() ? QStringLiteral("no points") : error));
        return 1;
    }

    const QSize size = svg.defaultSize() * kScale;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    p.scale(kScale, kScale);
    QFont font(QStringLiteral("sans-serif"));
    font.setPixelSize(6);
    p.setFont(font);
    for (const Point& pt : points) {
        const QPointF c(pt.x1 + kMarkerHalf + (pt.back ? kPanelWidth : 0), pt.y1 + kMarkerHalf);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 20, 20));
        p.drawEllipse(c, 2.2, 2.2);
        p.setPen(QColor(10, 30, 120));
        p.drawText(c + QPointF(2.5, -1.5), QString::number(pt.number));
    }
    p.end();
    if (!image.save(args[3])) {
        std::fprintf(stderr, "auriclecheck: cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
