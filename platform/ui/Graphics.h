// Fonts, pens, brushes and the canvas, with the drawing rules of the
// original library: right and bottom edges are exclusive and a line does not
// draw its end point.
#pragma once

#include "platform/ui/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QImage;

using TFontStyles = unsigned;
constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

class TFont {
public:
    TFont();
    TFont(const TFont& other);
    TFont& operator=(const TFont& other); // copies the attributes (Assign)
    void Assign(const TFont& other) { *this = other; }

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    // Size in points; Height in pixels (negative: character height without
    // the internal leading), converted with PixelsPerInch.
    int Size() const;
    void SetSize(int points);
    int Height() const { return height_; }
    void SetHeight(int pixels);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // The character set byte is kept and otherwise ignored.
    uint8_t Charset() const { return charset_; }
    void SetCharset(uint8_t charset);
    int PixelsPerInch() const { return ppi_; }
    void SetPixelsPerInch(int ppi); // keeps the point size

    std::function<void()> OnChange;

private:
    void Changed();
    std::string name_ = "Arial";
    int height_ = -12; // 9 points at 96 pixels per inch
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    uint8_t charset_ = 1;
    int ppi_ = 96;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle { bsSolid, bsClear };

class TPen {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor c) { color_ = c; }
    int Width() const { return width_; }
    void SetWidth(int w) { width_ = w < 1 ? 1 : w; }
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle s) { style_ = s; }

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
};

class TBrush {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor c) {
        color_ = c;
        style_ = bsSolid;
    }
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle s) { style_ = s; }

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

// Edge drawing (raised and sunken 3-D borders).
constexpr unsigned BDR_RAISEDOUTER = 0x1;
constexpr unsigned BDR_SUNKENOUTER = 0x2;
constexpr unsigned BDR_RAISEDINNER = 0x4;
constexpr unsigned BDR_SUNKENINNER = 0x8;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr unsigned EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr unsigned BF_LEFT = 0x1;
constexpr unsigned BF_TOP = 0x2;
constexpr unsigned BF_RIGHT = 0x4;
constexpr unsigned BF_BOTTOM = 0x8;
constexpr unsigned BF_RECT = 0xF;
constexpr unsigned BF_MIDDLE = 0x800;

// A canvas draws through a painter that the owner of the surface binds for
// the time of one paint (a control's OnPaint, a printer's document, a
// bitmap). Without a painter it measures text and draws nothing.
class TCanvas {
public:
    TCanvas();
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen* Pen() { return &pen_; }
    TBrush* Brush() { return &brush_; }
    TFont* Font() { return &font_; }

    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    // Draws from the pen position to (x, y) without the end point, then moves
    // the pen there.
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }
    void SetPenPos(TPoint p) { penPos_ = p; }
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);

    // Fills [left, right) x [top, bottom) with the brush, no outline.
    void FillRect(const TRect& r);
    // A one-pixel frame in the brush colour just inside the rectangle.
    void FrameRect(const TRect& r);
    // Outline with the pen, inside filled with the brush.
    void Rectangle(int l, int t, int r, int b);
    void Rectangle(const TRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void Ellipse(int l, int t, int r, int b);
    void Ellipse(const TRect& r) { Ellipse(r.left, r.top, r.right, r.bottom); }

    // Text with its top-left corner at (x, y); the background is filled with
    // the brush unless the brush style is bsClear.
    void TextOut(int x, int y, const std::string& text);
    // Text at (x, y) clipped to r; r is filled with the brush first unless
    // the brush style is bsClear.
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    TSize TextExtent(const std::string& text) const;

    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor c);

    // Clipping: drawing outside the rectangle is discarded.
    void SetClipRect(const TRect& r);
    void ResetClipRect();
    TRect ClipRect() const;

    // Binding of the surface, used by the layer's surfaces.
    void BeginPaint(QPainter* painter, TRect bounds);
    void EndPaint();
    // Binds the canvas to a painter for one paint and unbinds it where the
    // scope ends, also when the drawing code throws.
    class PaintGuard {
    public:
        PaintGuard(TCanvas& canvas, QPainter* painter, TRect bounds) : canvas_(canvas) {
            canvas_.BeginPaint(painter, bounds);
        }
        ~PaintGuard() { canvas_.EndPaint(); }
        PaintGuard(const PaintGuard&) = delete;
        PaintGuard& operator=(const PaintGuard&) = delete;

    private:
        TCanvas& canvas_;
    };
    QPainter* Painter() const { return painter_; }
    bool Drawing() const { return painter_ != nullptr; }

private:
    void PixelLine(int x0, int y0, int x1, int y1);
    void ApplyPen() const;
    void ApplyBrush() const;
    void ApplyFont() const;

    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint penPos_;
    QPainter* painter_ = nullptr;
    TRect bounds_;
    bool clipped_ = false;
    TRect clip_;
};

// Draws a 3-D edge of the kinds above inside rc, as the platform call does.
void DrawEdge(TCanvas* canvas, const TRect& rc, unsigned edge, unsigned flags);

// An off-screen 32-bit picture with a canvas (also used for pixel tests).
class TBitmap {
public:
    TBitmap(int width = 0, int height = 0);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const;
    int Height() const;
    void SetSize(int width, int height);
    // The canvas is bound while the bitmap lives.
    TCanvas* Canvas();
    TColor Pixel(int x, int y) const;
    bool SaveToFile(const std::string& path) const; // PNG or BMP by extension
    bool LoadFromFile(const std::string& path);
    const QImage& Image() const;

private:
    void Rebind();
    std::unique_ptr<QImage> image_;
    std::unique_ptr<QPainter> painter_;
    TCanvas canvas_;
};
