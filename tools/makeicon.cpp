// makeicon: the program's icon as PNG files of the given sizes, from its SVG drawing.
//   makeicon <icon.svg> <folder> <size>...   writes <folder>/<size>x<size>/apps/korvex.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name, the drawing, the folder and at least one size.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: makeicon <icon.svg> <folder> <size>...\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "makeicon: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    // Sizes are handled in order, so files already written stay when a later size is refused.
    for (const QString& text : args.mid(3)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "makeicon: not a size: %s\n", qPrintable(text));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without the fill, areas the drawing leaves open would
        // show them.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // The drawing is stretched to the whole square, whatever its own proportions.
            svg.render(&p, QRectF(0, 0, size, size));
        }
        // Size 48 fills both places of %2, giving 48x48/apps under the folder.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        const QString file = folder + QStringLiteral("/korvex.png");
        if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "makeicon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
