#pragma once
// Draws the page model: onto any paged device (a printer, a PDF writer, the preview's pages)
// or a single page onto an image.
#include "reports/pagemodel.h"

class QPagedPaintDevice;
class QPainter;
class QImage;

namespace report {

// Draws one page onto `painter`, whose device shows the whole A4 sheet (full-page mode:
// the device's origin is the paper's top left corner).
void paintPage(QPainter& painter, const Page& page);

// Draws every page, one per sheet, starting a new sheet on the device between pages. The
// device must be set to A4 portrait in full-page mode (setUpDevice does that).
void paintDocument(QPainter& painter, QPagedPaintDevice& device, const Document& doc);
void setUpDevice(QPagedPaintDevice& device);

// Writes the document as a PDF file; throws KorvexError when the file cannot be written.
void writePdf(const Document& doc, const QString& path, const QString& title = QString());

// Draws a bar image alone at one raster column per pixel (tests, a look at a bar).
QImage renderBar(const BarItem& bar);

} // namespace report
