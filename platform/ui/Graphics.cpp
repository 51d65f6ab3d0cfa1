/*
 * Converts the library's colours, fonts and shift states to and from Qt, and implements fonts, a
 * canvas that draws through a bound QPainter, 3-D edges and an off-screen bitmap. TFont stores its
 * height in pixels and converts to and from points through its pixels per inch, calling OnChange
 * when a setter changes a value. TCanvas draws nothing until BeginPaint binds a painter, and reads
 * its pen, brush and font at the time of each call, so changes between calls take effect.
 * One-pixel solid or dotted lines are walked pixel by pixel so the end point is left out. DrawEdge
 * draws its bands through the canvas pen. TBitmap owns an RGB32 image and a painter on it, and
 * rebinds its canvas whenever the image is replaced, ending the old painter first.
 */
#include "platform/ui/Graphics.h"

#include "platform/ui/QtBridge.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

// ---- colours ---------------------------------------------------------------

TColor ColorToRGB(TColor c) {
    // Without the clSystemColor bit the value is plain RGB and its top byte is dropped; system
    // colours are looked up by their low byte, and any index not listed gets the same grey as the
    // menu and button face.
    if ((c & clSystemColor) == 0)
        return c & 0xFFFFFF;
    switch (c & 0xFF) {
    case 0:
        return 0xC8C8C8; // scroll bar
    case 1:
        return 0x000000; // desktop
    case 2:
        return 0x6A240A; // active caption
    case 4:
        return 0xC0C0C0; // menu
    case 5:
        return 0xFFFFFF; // window
    case 6:
        return 0x000000; // window frame
    case 8:
        return 0x000000; // window text
    case 9:
        return 0xFFFFFF; // caption text
    case 12:
        return 0x808080; // MDI background
    case 13:
        return 0x6A240A; // highlight
    case 14:
        return 0xFFFFFF; // highlight text
    case 15:
        return 0xC0C0C0; // button face
    case 16:
        return 0x808080; // button shadow
    case 17:
        return 0x808080; // grey text
    case 18:
        return 0x000000; // button text
    case 19:
        return 0xC8D0D4; // inactive caption text
    case 20:
        return 0xFFFFFF; // button highlight
    case 21:
        return 0x404040; // 3-D dark shadow
    case 22:
        return 0xC0C0C0; // 3-D light
    case 23:
        return 0x000000; // tooltip text
    case 24:
        return 0xE1FFFF; // tooltip background
    default:
        return 0xC0C0C0;
    }
}

QColor ToQColor(TColor c) {
    // clNone becomes fully transparent; every other value goes through ColorToRGB first so system
    // colours resolve to real RGB.
    if (c == clNone)
        return QColor(Qt::transparent);
    TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& c) {
    // Alpha is dropped, and the result never carries the system colour bit.
    return RGB(c.red(), c.green(), c.blue());
}

QFont ToQFont(const TFont& f) {
    QFont q(Qs(f.Name()));
    // Negative and positive heights both become the same pixel size, e.g. -12 and 12 both give 12
    // px; zero is raised to 1 because Qt needs a positive pixel size.
    int px = std::abs(f.Height());
    q.setPixelSize(px > 0 ? px : 1);
    q.setBold(f.Style() & fsBold);
    q.setItalic(f.Style() & fsItalic);
    q.setUnderline(f.Style() & fsUnderline);
    q.setStrikeOut(f.Style() & fsStrikeOut);
    return q;
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    // Modifier and mouse-button flags merge into one set; Qt modifiers not listed here, such as
    // Meta, are left out.
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier)
        s |= ssShift;
    if (mods & Qt::AltModifier)
        s |= ssAlt;
    if (mods & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

// ---- TFont -----------------------------------------------------------------

TFont::TFont() = default;
// OnChange is not in the initializer list, so a copy starts with no listener and never notifies
// the original's.
TFont::TFont(const TFont& other)
    : name_(other.name_), height_(other.height_), style_(other.style_), color_(other.color_),
      charset_(other.charset_), ppi_(other.ppi_) {}

// The target keeps its own OnChange and its own ppi_, and Changed() fires once at the end even if
// no attribute differed.
TFont& TFont::operator=(const TFont& other) {
    if (this == &other)
        return *this;
    name_ = other.name_;
    // The size in points carries over between surfaces of other resolutions.
    int points = other.Size();
    style_ = other.style_;
    color_ = other.color_;
    charset_ = other.charset_;
    // Same resolution copies the pixel height exactly; otherwise it is rebuilt from points, e.g.
    // height -12 at 96 ppi is 9 points, which at 120 ppi becomes -lround(9 * 120 / 72) = -15.
    if (other.ppi_ == ppi_)
        height_ = other.height_;
    else
        height_ = -static_cast<int>(std::lround(points * ppi_ / 72.0));
    Changed();
    return *this;
}

// Every setter except SetCharset calls this after a real change; OnChange may be empty.
void TFont::Changed() {
    if (OnChange)
        OnChange();
}

void TFont::SetName(const std::string& name) {
    if (name == name_)
        return;
    name_ = name;
    Changed();
}

// With the defaults, -(-12) * 72 / 96 gives 9 points; a positive height gives a negative size.
int TFont::Size() const {
    // Size = -Height * 72 / PixelsPerInch, rounded.
    return static_cast<int>(std::lround(-height_ * 72.0 / ppi_));
}

void TFont::SetSize(int points) {
    // The result is negative, so the height counts the character without internal leading; e.g. 10
    // points at 96 ppi gives -lround(13.33) = -13. A point size that rounds to the current height
    // fires no change.
    int h = -static_cast<int>(std::lround(points * ppi_ / 72.0));
    if (h == height_)
        return;
    height_ = h;
    Changed();
}

// The value is stored as given, sign included, with no conversion.
void TFont::SetHeight(int pixels) {
    if (pixels == height_)
        return;
    height_ = pixels;
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == style_)
        return;
    style_ = style;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == color_)
        return;
    color_ = color;
    Changed();
}

// Never calls Changed(), so a charset change reaches no listener.
void TFont::SetCharset(uint8_t charset) {
    charset_ = charset;
}

void TFont::SetPixelsPerInch(int ppi) {
    // Zero or negative resolutions are ignored, which also keeps Size() from dividing by zero. The
    // point size is read at the old resolution and re-expressed at the new one, e.g. -12 at 96 ppi
    // is 9 points, which at 144 ppi becomes -18.
    if (ppi <= 0 || ppi == ppi_)
        return;
    int points = Size();
    ppi_ = ppi;
    height_ = -static_cast<int>(std::lround(points * ppi_ / 72.0));
    Changed();
}

// ---- TCanvas ---------------------------------------------------------------

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

// Binding clears clipped_, so a clip from an earlier paint is not reapplied although clip_ keeps
// its rectangle; antialiasing is turned off so shapes cover whole pixels.
void TCanvas::BeginPaint(QPainter* painter, TRect bounds) {
    painter_ = painter;
    bounds_ = bounds;
    clipped_ = false;
    if (painter_)
        painter_->setRenderHint(QPainter::Antialiasing, false);
}

// Only the pointer is dropped; the owner of the painter ends it. ClipRect() falls back to bounds_
// afterwards.
void TCanvas::EndPaint() {
    painter_ = nullptr;
    clipped_ = false;
}

// Callers check painter_ first. Widths 0 and 1 both become Qt's cosmetic width 0, one pixel at any
// transform; flat caps keep wide lines from reaching past their ends.
void TCanvas::ApplyPen() const {
    if (pen_.Style() == psClear) {
        painter_->setPen(Qt::NoPen);
        return;
    }
    QPen p(ToQColor(pen_.Color()));
    p.setWidth(pen_.Width() <= 1 ? 0 : pen_.Width());
    switch (pen_.Style()) {
    case psDash:
        p.setStyle(Qt::DashLine);
        break;
    case psDot:
        p.setStyle(Qt::DotLine);
        break;
    case psDashDot:
        p.setStyle(Qt::DashDotLine);
        break;
    case psDashDotDot:
        p.setStyle(Qt::DashDotDotLine);
        break;
    default:
        p.setStyle(Qt::SolidLine);
        break;
    }
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    painter_->setPen(p);
}

void TCanvas::ApplyBrush() const {
    if (brush_.Style() == bsClear)
        painter_->setBrush(Qt::NoBrush);
    else
        painter_->setBrush(ToQColor(brush_.Color()));
}

void TCanvas::ApplyFont() const {
    painter_->setFont(ToQFont(font_));
}

// One-pixel lines are set pixel by pixel so that the end point is left out
// exactly as the platform does (Bresenham, end point excluded). A dotted
// pen sets every other pixel.
//
// Only the pixels inside the visible area are set, all in one call. A line
// whose ends lie far outside (a scale gone wild puts them near the int
// limits) is first cut to the visible area with a small margin, so the walk
// never runs through billions of pixels; lines within reach keep their
// exact pixels.
void TCanvas::PixelLine(int x0, int y0, int x1, int y1) {
    const TRect area = ClipRect();
    // Points within 16384 pixels of the visible area are walked as they are; only a line with an
    // end beyond that is cut first.
    constexpr int64_t kReach = 1 << 14;
    auto farOut = [&](int64_t x, int64_t y) {
        return x < area.left - kReach || x > area.right + kReach || y < area.top - kReach ||
               y > area.bottom + kReach;
    };
    int64_t ax = x0, ay = y0, bx = x1, by = y1;
    if (farOut(ax, ay) || farOut(bx, by)) {
        // Liang-Barsky against the area grown by two pixels.
        const double left = area.left - 2.0, right = area.right + 2.0;
        const double top = area.top - 2.0, bottom = area.bottom + 2.0;
        const double dxf = double(bx) - double(ax), dyf = double(by) - double(ay);
        // t0 and t1 are where the line enters and leaves the grown area; a p of zero means the
        // line runs parallel to that edge, and a negative q then means it lies wholly outside, so
        // nothing is drawn.
        double t0 = 0.0, t1 = 1.0;
        const double p[4] = {-dxf, dxf, -dyf, dyf};
        const double q[4] = {double(ax) - left, right - double(ax), double(ay) - top,
                             bottom - double(ay)};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0.0) {
                if (q[i] < 0.0)
                    return;
                continue;
            }
            // A negative p means the line enters across that edge, raising t0; a positive one
            // means it leaves, lowering t1.
            const double t = q[i] / p[i];
            if (p[i] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        if (t0 > t1)
            return;
        // E.g. from (-100000, 5) to (50, 5) with the area 0..100 on both axes: t0 = -99998 /
        // -100050, so the start is rounded to (-2, 5) and the end stays (50, 5).
        const int64_t cx0 = std::llround(double(ax) + t0 * dxf);
        const int64_t cy0 = std::llround(double(ay) + t0 * dyf);
        const int64_t cx1 = std::llround(double(ax) + t1 * dxf);
        const int64_t cy1 = std::llround(double(ay) + t1 * dyf);
        ax = cx0, ay = cy0, bx = cx1, by = cy1;
    }
    // Integer Bresenham with err = dx + dy and dy negative; int64_t keeps differences of far-apart
    // int ends from overflowing.
    const int64_t dx = std::abs(bx - ax), sx = ax < bx ? 1 : -1;
    const int64_t dy = -std::abs(by - ay), sy = ay < by ? 1 : -1;
    int64_t err = dx + dy;
    std::vector<QPoint> points;
    bool on = true;
    // The loop stops on reaching (bx, by) before plotting it, so the end point is left out and a
    // zero-length line draws nothing. Pixels outside the area are skipped but still toggle on, so
    // the dots keep their phase.
    while (!(ax == bx && ay == by)) {
        if ((pen_.Style() != psDot || on) && ax >= area.left && ax < area.right && ay >= area.top &&
            ay < area.bottom)
            points.emplace_back(int(ax), int(ay));
        on = !on;
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ay += sy;
        }
    }
    if (points.empty())
        return;
    // save and restore put back the painter state replaced by the cosmetic pen set here.
    painter_->save();
    painter_->setPen(QPen(ToQColor(pen_.Color()), 0));
    painter_->drawPoints(points.data(), int(points.size()));
    painter_->restore();
}

// Only solid or dotted width-1 pens use the pixel walk; other styles and wider pens go to Qt's
// drawLine. The pen position moves even when nothing is drawn.
void TCanvas::LineTo(int x, int y) {
    if (painter_ && pen_.Style() != psClear) {
        if (pen_.Width() <= 1 && (pen_.Style() == psSolid || pen_.Style() == psDot)) {
            PixelLine(penPos_.x, penPos_.y, x, y);
        } else {
            ApplyPen();
            painter_->drawLine(penPos_.x, penPos_.y, x, y);
        }
    }
    penPos_ = {x, y};
}

// Each segment leaves out its own end point, so the last point is not drawn and a single point
// draws nothing; the pen position is restored afterwards.
void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.empty())
        return;
    TPoint saved = penPos_;
    MoveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].x, points[i].y);
    penPos_ = saved;
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    // Fewer than two points draw nothing; Qt closes the outline from the last point back to the
    // first.
    if (!painter_ || points.size() < 2)
        return;
    QPolygon poly;
    for (const TPoint& p : points)
        poly << QPoint(p.x, p.y);
    ApplyPen();
    ApplyBrush();
    painter_->drawPolygon(poly);
}

// Empty or inverted rectangles and a clear brush draw nothing; the pen is not used.
void TCanvas::FillRect(const TRect& r) {
    if (!painter_ || r.Width() <= 0 || r.Height() <= 0 || brush_.Style() == bsClear)
        return;
    painter_->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(brush_.Color()));
}

// The four strips lie on the first and last rows and columns inside [left, right) x [top, bottom);
// only the brush colour is read, not its style.
void TCanvas::FrameRect(const TRect& r) {
    if (!painter_ || r.Width() <= 0 || r.Height() <= 0)
        return;
    QColor c = ToQColor(brush_.Color());
    painter_->fillRect(QRect(r.left, r.top, r.Width(), 1), c);
    painter_->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), c);
    painter_->fillRect(QRect(r.left, r.top, 1, r.Height()), c);
    painter_->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), c);
}

// Fill first, then the outline over it. A solid width-1 pen is drawn as four strips like
// FrameRect; otherwise drawRect gets one pixel less because Qt's stroked outline is one pixel
// larger, e.g. (0, 0, 10, 5) becomes QRect(0, 0, 9, 4), whose outline spans x 0..9.
void TCanvas::Rectangle(int l, int t, int r, int b) {
    if (!painter_ || r <= l || b <= t)
        return;
    int w = pen_.Style() == psClear ? 0 : pen_.Width();
    if (brush_.Style() != bsClear)
        painter_->fillRect(QRect(l, t, r - l, b - t), ToQColor(brush_.Color()));
    if (w == 0)
        return;
    if (w == 1 && pen_.Style() == psSolid) {
        QColor c = ToQColor(pen_.Color());
        painter_->fillRect(QRect(l, t, r - l, 1), c);
        painter_->fillRect(QRect(l, b - 1, r - l, 1), c);
        painter_->fillRect(QRect(l, t, 1, b - t), c);
        painter_->fillRect(QRect(r - 1, t, 1, b - t), c);
        return;
    }
    ApplyPen();
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

// The same one-pixel reduction as Rectangle keeps the ellipse inside [l, r) x [t, b).
void TCanvas::Ellipse(int l, int t, int r, int b) {
    if (!painter_ || r <= l || b <= t)
        return;
    ApplyPen();
    ApplyBrush();
    painter_->drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

// The background box is the text's advance width by the font height, and the baseline goes to y +
// ascent so (x, y) is the top-left corner. The pen position moves past the text even without a
// painter, since TextWidth needs none.
void TCanvas::TextOut(int x, int y, const std::string& text) {
    if (painter_) {
        ApplyFont();
        QFontMetrics fm(painter_->font());
        QString s = Qs(text);
        if (brush_.Style() != bsClear)
            painter_->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()),
                               ToQColor(brush_.Color()));
        painter_->setPen(ToQColor(font_.Color()));
        painter_->drawText(QPoint(x, y + fm.ascent()), s);
    }
    penPos_ = {x + TextWidth(text), y};
}

// The clip replaces the painter's clip unless SetClipRect is active, in which case it is
// intersected with it; save and restore bring the earlier clip back. The pen position is not
// moved.
void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    if (!painter_)
        return;
    painter_->save();
    QRect qr(r.left, r.top, r.Width(), r.Height());
    painter_->setClipRect(qr, clipped_ ? Qt::IntersectClip : Qt::ReplaceClip);
    if (brush_.Style() != bsClear)
        painter_->fillRect(qr, ToQColor(brush_.Color()));
    ApplyFont();
    QFontMetrics fm(painter_->font());
    painter_->setPen(ToQColor(font_.Color()));
    painter_->drawText(QPoint(x, y + fm.ascent()), Qs(text));
    painter_->restore();
}

// Measures with a fresh QFont from font_, so it works without a bound painter.
int TCanvas::TextWidth(const std::string& text) const {
    QFontMetrics fm(ToQFont(font_));
    return fm.horizontalAdvance(Qs(text));
}

// The text is ignored; every string gets the font's line height.
int TCanvas::TextHeight(const std::string&) const {
    QFontMetrics fm(ToQFont(font_));
    return fm.height();
}

TSize TCanvas::TextExtent(const std::string& text) const {
    return TSize{TextWidth(text), TextHeight(text)};
}

// Reading only works when the painter draws on a QImage; another device or a point outside the
// image gives clNone.
TColor TCanvas::Pixel(int x, int y) const {
    if (!painter_)
        return clNone;
    auto* image = dynamic_cast<QImage*>(painter_->device());
    if (!image || !image->valid(x, y))
        return clNone;
    return FromQColor(QColor(image->pixel(x, y)));
}

void TCanvas::SetPixel(int x, int y, TColor c) {
    if (!painter_)
        return;
    painter_->fillRect(QRect(x, y, 1, 1), ToQColor(c));
}

// The rectangle is remembered so ClipRect reports it and TextRect intersects with it; Qt's
// setClipRect replaces any earlier clip.
void TCanvas::SetClipRect(const TRect& r) {
    clip_ = r;
    clipped_ = true;
    if (painter_)
        painter_->setClipRect(QRect(r.left, r.top, r.Width(), r.Height()));
}

void TCanvas::ResetClipRect() {
    clipped_ = false;
    if (painter_)
        painter_->setClipping(false);
}

// PixelLine uses this as the visible area, so without a clip it is the surface bounds from
// BeginPaint.
TRect TCanvas::ClipRect() const {
    return clipped_ ? clip_ : bounds_;
}

// ---- edges -----------------------------------------------------------------

void DrawEdge(TCanvas* canvas, const TRect& rc, unsigned edge, unsigned flags) {
    // Each band draws one ring with a one-pixel solid pen, restores the pen, then shrinks r by one
    // on each drawn side so the next band lies inside it.
    if (!canvas)
        return;
    TRect r = rc;
    auto band = [&](TColor topLeft, TColor bottomRight) {
        TColor savedPen = canvas->Pen()->Color();
        int savedWidth = canvas->Pen()->Width();
        TPenStyle savedStyle = canvas->Pen()->Style();
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetStyle(psSolid);
        // Bottom and right first, then top and left, as the platform does.
        canvas->Pen()->SetColor(bottomRight);
        if (flags & BF_BOTTOM) {
            canvas->MoveTo(r.left, r.bottom - 1);
            canvas->LineTo(r.right, r.bottom - 1);
        }
        if (flags & BF_RIGHT) {
            canvas->MoveTo(r.right - 1, r.top);
            canvas->LineTo(r.right - 1, r.bottom);
        }
        canvas->Pen()->SetColor(topLeft);
        if (flags & BF_TOP) {
            canvas->MoveTo(r.left, r.top);
            // The top line ends one pixel earlier when a right edge exists, and the left line
            // likewise above a bottom edge, so the corner pixels keep the bottom-right colour;
            // e.g. with r from 0 to 10 the top line covers x 0..8 and (9, 0) stays in the right
            // edge's colour.
            canvas->LineTo(r.right - ((flags & BF_RIGHT) ? 1 : 0), r.top);
        }
        if (flags & BF_LEFT) {
            canvas->MoveTo(r.left, r.top);
            canvas->LineTo(r.left, r.bottom - ((flags & BF_BOTTOM) ? 1 : 0));
        }
        canvas->Pen()->SetColor(savedPen);
        canvas->Pen()->SetWidth(savedWidth);
        canvas->Pen()->SetStyle(savedStyle);
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_RIGHT)
            --r.right;
        if (flags & BF_BOTTOM)
            --r.bottom;
    };
    // The outer band is drawn before the inner one; if both raised and sunken bits of one band are
    // set, raised wins. E.g. EDGE_SUNKEN draws button shadow and highlight outside, dark shadow
    // and light inside.
    if (edge & BDR_RAISEDOUTER)
        band(ColorToRGB(cl3DLight), ColorToRGB(cl3DDkShadow));
    else if (edge & BDR_SUNKENOUTER)
        band(ColorToRGB(clBtnShadow), ColorToRGB(clBtnHighlight));
    if (edge & BDR_RAISEDINNER)
        band(ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow));
    else if (edge & BDR_SUNKENINNER)
        band(ColorToRGB(cl3DDkShadow), ColorToRGB(cl3DLight));
    // Fills what remains inside the bands with the button face colour, then restores the brush
    // colour.
    if (flags & BF_MIDDLE) {
        TColor saved = canvas->Brush()->Color();
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect(r);
        canvas->Brush()->SetColor(saved);
    }
}

// ---- TBitmap ---------------------------------------------------------------

TBitmap::TBitmap(int width, int height) {
    // SetSize builds the white image and binds the canvas, so the canvas is usable straight after
    // construction.
    SetSize(width, height);
}

TBitmap::~TBitmap() {
    // The canvas is unbound before the painter ends so it never holds an ended painter; painter_
    // is declared after image_, so it is destroyed before the image it draws on.
    canvas_.EndPaint();
    if (painter_)
        painter_->end();
}

// A null or 0 x 0 image leaves the canvas unbound: it then measures text but draws nothing.
void TBitmap::Rebind() {
    canvas_.EndPaint();
    if (painter_)
        painter_->end();
    painter_.reset();
    if (image_ && !image_->isNull()) {
        painter_ = std::make_unique<QPainter>(image_.get());
        canvas_.BeginPaint(painter_.get(), TRect(0, 0, image_->width(), image_->height()));
    }
}

int TBitmap::Width() const {
    return image_ ? image_->width() : 0;
}
int TBitmap::Height() const {
    return image_ ? image_->height() : 0;
}

void TBitmap::SetSize(int width, int height) {
    // The painter must end before image_ is replaced, since it draws on the old image. Negative
    // sizes clamp to 0, the old contents are lost and the new image is white.
    canvas_.EndPaint();
    if (painter_)
        painter_->end();
    painter_.reset();
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    image_ = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    image_->fill(Qt::white);
    Rebind();
}

TCanvas* TBitmap::Canvas() {
    return &canvas_;
}

// Reads the image directly, whether or not the canvas is bound.
TColor TBitmap::Pixel(int x, int y) const {
    if (!image_ || !image_->valid(x, y))
        return clNone;
    return FromQColor(QColor(image_->pixel(x, y)));
}

bool TBitmap::SaveToFile(const std::string& path) const {
    // False when there is no image or Qt fails to save; Qt picks the format from the extension.
    return image_ && image_->save(Qs(path));
}

bool TBitmap::LoadFromFile(const std::string& path) {
    // On a failed load the current image and binding are left as they were; a loaded image is
    // converted to RGB32 to match the images SetSize makes.
    QImage loaded;
    if (!loaded.load(Qs(path)))
        return false;
    canvas_.EndPaint();
    if (painter_)
        painter_->end();
    painter_.reset();
    image_ = std::make_unique<QImage>(loaded.convertToFormat(QImage::Format_RGB32));
    Rebind();
    return true;
}

const QImage& TBitmap::Image() const {
    // A shared empty image keeps the returned reference valid when image_ is unset.
    static const QImage empty;
    return image_ ? *image_ : empty;
}
