/*
 * Wraps one high-resolution QPrinter in a document cycle: BeginDoc opens a QPainter on it and
 * hands that to the canvas for the whole page, NewPage moves the device and page count on, and
 * EndDoc or Abort closes the canvas and the painter. The canvas font is kept at the printer's
 * horizontal DPI, so text is measured in device pixels. Resolution changes are refused while a
 * document is open.
 */
#include "platform/ui/Printers.h"

#include "platform/ui/QtBridge.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

TPrinter::TPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // Set at construction, so the canvas font measures at printer resolution even before any
    // document.
    canvas_.Font()->SetPixelsPerInch(XDpi());
}

TPrinter::~TPrinter() {
    // An open document is aborted, not finished, when the printer goes.
    if (printing_)
        Abort();
}

int TPrinter::PageWidth() const {
    return printer_->width();
}
int TPrinter::PageHeight() const {
    return printer_->height();
}
int TPrinter::XDpi() const {
    return printer_->logicalDpiX();
}
int TPrinter::YDpi() const {
    return printer_->logicalDpiY();
}

void TPrinter::SetResolution(int dpi) {
    if (printing_ || dpi <= 0)
        return;
    printer_->setResolution(dpi);
    canvas_.Font()->SetPixelsPerInch(XDpi());
}

TPrinterOrientation TPrinter::Orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape
                                                                          : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation o) {
    printer_->setPageOrientation(o == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TPrinter::SetOutputFileName(const std::string& path) {
    // A non-empty path switches to PDF output; an empty path only clears the file name and leaves
    // the format as it was.
    if (!path.empty())
        printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(Qs(path));
}

std::string TPrinter::OutputFileName() const {
    return Ss(printer_->outputFileName());
}

bool TPrinter::BeginDoc() {
    if (printing_)
        return false;
    printer_->setDocName(Qs(title_));
    painter_ = std::make_unique<QPainter>();
    // When begin fails the painter is dropped and printing_ stays false, so EndDoc and NewPage do
    // nothing.
    if (!painter_->begin(printer_.get())) {
        painter_.reset();
        return false;
    }
    printing_ = true;
    page_ = 1;
    // The DPI is read again because SetResolution may have changed it since construction.
    canvas_.Font()->SetPixelsPerInch(XDpi());
    canvas_.BeginPaint(painter_.get(), TRect(0, 0, PageWidth(), PageHeight()));
    return true;
}

void TPrinter::NewPage() {
    if (!printing_)
        return;
    printer_->newPage();
    ++page_;
}

void TPrinter::EndDoc() {
    if (!printing_)
        return;
    canvas_.EndPaint();
    painter_->end();
    painter_.reset();
    printing_ = false;
}

void TPrinter::Abort() {
    if (!printing_)
        return;
    // The device is told to abort before the painter ends, so the job is cancelled rather than
    // completed.
    printer_->abort();
    canvas_.EndPaint();
    painter_->end();
    painter_.reset();
    printing_ = false;
}

TPrinter* Printer() {
    // Made on the first call and never deleted, so the destructor does not run at program exit.
    static TPrinter* printer = new TPrinter;
    return printer;
}
