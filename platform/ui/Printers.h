// The printer: a canvas in device pixels between BeginDoc and EndDoc.
#pragma once

#include "platform/ui/Graphics.h"

#include <memory>
#include <string>

class QPrinter;
class QPainter;

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The canvas draws on the current page while a document is open; its
    // font is measured at the printer's resolution.
    TCanvas* Canvas() { return &canvas_; }
    // Printable page in device pixels.
    int PageWidth() const;
    int PageHeight() const;
    // Device resolution in pixels per inch.
    int XDpi() const;
    int YDpi() const;
    // Chooses the device resolution (before BeginDoc).
    void SetResolution(int dpi);
    int PageNumber() const { return page_; }
    bool Printing() const { return printing_; }

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& t) { title_ = t; }
    TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation o);

    // False when the document cannot be started.
    bool BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();

    // Print into a PDF file instead of the chosen printer (tests, export).
    void SetOutputFileName(const std::string& path);
    std::string OutputFileName() const;

    QPrinter* QtPrinter() { return printer_.get(); }

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    TCanvas canvas_;
    std::string title_;
    int page_ = 0;
    bool printing_ = false;
};

// The one printer of the program.
TPrinter* Printer();
