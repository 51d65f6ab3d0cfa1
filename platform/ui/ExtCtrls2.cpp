/*
 * Implements pictures, images, shapes and bevels. TPicture holds at most one bitmap, created on
 * demand; loading decodes JPEG files with the project's decoder and other formats with QImage,
 * then draws the result into that bitmap. TImage shows its picture through an ImageView whose
 * paintEvent asks TImage for the destination rectangle and the transparency key; the setters only
 * store a value and queue a repaint. TShape and TBevel each own a view that wraps a temporary
 * canvas around the painter in paintEvent and calls their Paint. TShape also tracks a held mouse
 * button so that a release it never receives still produces exactly one OnMouseUp.
 */
#include "platform/ui/ExtCtrls2.h"

#include "platform/ui/JpegDecode.h"
#include "platform/ui/QtBridge.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// The format is judged by content: the first three bytes must be the JPEG start marker followed by
// the first byte of the next marker. Anything shorter is not JPEG.
bool LooksLikeJpeg(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

} // namespace

// ---------------------------------------------------------------- TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// The bitmap is created at 0x0, so calling Bitmap alone leaves Empty true.
TBitmap* TPicture::Bitmap() {
    if (!bitmap_)
        bitmap_ = std::make_unique<TBitmap>(0, 0);
    return bitmap_.get();
}

bool TPicture::Empty() const {
    return !bitmap_ || bitmap_->Width() == 0 || bitmap_->Height() == 0;
}
int TPicture::Width() const {
    return bitmap_ ? bitmap_->Width() : 0;
}
int TPicture::Height() const {
    return bitmap_ ? bitmap_->Height() : 0;
}

// Null when empty, so painters can return early.
const QImage* TPicture::Image() const {
    return Empty() ? nullptr : &bitmap_->Image();
}

void TPicture::SetImage(const QImage& image) {
    // The bitmap takes the image's size and the image is drawn at its origin through the bitmap's
    // canvas; without a painter, only the size changes.
    TBitmap* b = Bitmap();
    b->SetSize(image.width(), image.height());
    if (QPainter* p = b->Canvas()->Painter())
        p->drawImage(0, 0, image);
}

void TPicture::Clear() {
    bitmap_.reset();
}

void TPicture::Assign(const TPicture* other) {
    // A null or empty source clears this picture. A non-empty self-assign returns early; otherwise
    // the source's image is copied into the bitmap here.
    if (!other || other->Empty()) {
        Clear();
        return;
    }
    if (other == this)
        return;
    SetImage(other->bitmap_->Image().copy());
}

bool TPicture::LoadFromJpeg(const std::uint8_t* data, std::size_t size) {
    std::string why;
    // On failure, error_ keeps the decoder's reason; success clears it.
    const QImage img = ndui::DecodeJpeg(data, size, &why);
    if (img.isNull()) {
        error_ = "not a readable JPEG picture: " + why;
        return false;
    }
    SetImage(img);
    error_.clear();
    return true;
}

bool TPicture::LoadFromFile(const std::string& path) {
    // The whole file is read into memory and routed by content, not by extension.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_ = "cannot open " + path;
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (LooksLikeJpeg(bytes))
        return LoadFromJpeg(bytes.data(), bytes.size());
    QImage img;
    // Pictures in other formats go through QImage and are refused above the same pixel limit as
    // JPEG. The product is taken in 64 bits so that large sizes cannot overflow int.
    if (!img.loadFromData(bytes.data(), qsizetype(bytes.size())) ||
        std::uint64_t(img.width()) * std::uint64_t(img.height()) > ndui::kMaxJpegPixels) {
        error_ = "not a readable picture: " + path;
        return false;
    }
    SetImage(img.convertToFormat(QImage::Format_RGB32));
    error_.clear();
    return true;
}

// ---------------------------------------------------------------- TImage

namespace ndui {

class ImageView : public NdWidget<QWidget> {
public:
    explicit ImageView(TImage* image) : NdWidget<QWidget>(image), image_(image) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // With no picture, nothing is drawn and the widget's background shows.
        const QImage* src = image_->picture_.Image();
        if (!src)
            return;
        QPainter p(this);
        const TRect d = image_->DestRect();
        // Each paint copies the image to ARGB32 and makes every pixel whose RGB equals the key
        // fully transparent. Alpha is forced to 0xFF on both sides, so only the colour decides.
        if (image_->transparent_) {
            QImage masked = src->convertToFormat(QImage::Format_ARGB32);
            const QRgb key = ToQColor(image_->TransparentColor()).rgb() | 0xFF000000u;
            for (int y = 0; y < masked.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
                for (int x = 0; x < masked.width(); ++x)
                    if ((line[x] | 0xFF000000u) == key)
                        line[x] = 0;
            }
            p.drawImage(ToQRect(d), masked);
        } else {
            p.drawImage(ToQRect(d), *src);
        }
    }

private:
    TImage* image_;
};

} // namespace ndui

TImage::TImage(TComponent* AOwner) : TControl(AOwner, new ndui::ImageView(this)) {
    view_ = static_cast<ndui::ImageView*>(Widget());
}

TImage::~TImage() = default;

// The repaint is only queued, so it shows whatever the caller loads or draws afterwards; AutoSize,
// however, uses the picture's size at this call.
TPicture* TImage::Picture() {
    // The caller may load or draw: show the result.
    PictureChanged();
    return &picture_;
}

TCanvas* TImage::Canvas() {
    // Drawing on an empty picture first gives it a bitmap the size of the control, at least 1x1.
    if (picture_.Empty())
        picture_.Bitmap()->SetSize(std::max(1, Width()), std::max(1, Height()));
    view_->update();
    return picture_.Bitmap()->Canvas();
}

void TImage::PictureChanged() {
    // AutoSize resizes the control to the picture, but never to an empty one.
    if (autoSize_ && !picture_.Empty())
        SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
    view_->update();
}

void TImage::SetStretch(bool on) {
    stretch_ = on;
    view_->update();
}
void TImage::SetCenter(bool on) {
    center_ = on;
    view_->update();
}
void TImage::SetProportional(bool on) {
    proportional_ = on;
    view_->update();
}
void TImage::SetAutoSize(bool on) {
    autoSize_ = on;
    PictureChanged();
}
void TImage::SetTransparent(bool on) {
    transparent_ = on;
    view_->update();
}

TColor TImage::TransparentColor() const {
    // A colour set with SetTransparentColor wins. Otherwise the bottom-left pixel is used, and
    // clNone when there is no picture.
    if (fixedTransparentColor_)
        return transparentColor_;
    const QImage* img = picture_.Image();
    if (!img)
        return clNone;
    return FromQColor(img->pixelColor(0, img->height() - 1));
}

void TImage::SetTransparentColor(TColor c) {
    transparentColor_ = c;
    fixedTransparentColor_ = true;
    view_->update();
}

TRect TImage::DestRect() const {
    // Example: a 200x100 picture in a 100x100 control with Proportional. Since 100*100 < 100*200,
    // w = 100 and h = 100*100/200 = 50, and Center gives y = 25. Proportional alone only shrinks a
    // picture larger than the control; Stretch without it fills the control.
    const int pw = picture_.Width(), ph = picture_.Height();
    const int cw = Width(), ch = Height();
    int w = pw, h = ph;
    if (stretch_ || (proportional_ && (pw > cw || ph > ch))) {
        if (proportional_ && pw > 0 && ph > 0) {
            // Largest size of the picture's shape that fits.
            if (std::int64_t(cw) * ph < std::int64_t(ch) * pw) {
                w = cw;
                h = int(std::int64_t(cw) * ph / pw);
            } else {
                h = ch;
                w = int(std::int64_t(ch) * pw / ph);
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = 0, y = 0;
    if (center_) {
        x = (cw - w) / 2;
        y = (ch - h) / 2;
    }
    return TRect(x, y, x + w, y + h);
}

// ---------------------------------------------------------------- TShape

namespace ndui {

class ShapeView : public NdWidget<QWidget> {
public:
    // Mouse tracking delivers moves with no button held, which EventBefore uses to notice a
    // release that never arrived.
    explicit ShapeView(TShape* shape) : NdWidget<QWidget>(shape), shape_(shape) {
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        TCanvas canvas;
        const TCanvas::PaintGuard paint(canvas, &p, TRect(0, 0, width(), height()));
        shape_->Paint(&canvas);
    }

private:
    TShape* shape_;
};

} // namespace ndui

TShape::TShape(TComponent* AOwner) : TControl(AOwner, new ndui::ShapeView(this)) {
    view_ = static_cast<ndui::ShapeView*>(Widget());
    // A white brush and a black pen by default.
    brush_.SetColor(clWhite);
    pen_.SetColor(clBlack);
}

TShape::~TShape() = default;

void TShape::SetShape(TShapeType s) {
    shape_ = s;
    view_->update();
}

// The caller may change the pen, so a repaint is queued.
TPen* TShape::Pen() {
    view_->update();
    return &pen_;
}

TBrush* TShape::Brush() {
    view_->update();
    return &brush_;
}

void TShape::Paint(TCanvas* canvas) {
    *canvas->Pen() = pen_;
    *canvas->Brush() = brush_;
    // The outline lies inside the control whatever the pen width.
    const int pw = pen_.Width();
    // Example: pen width 3 in a 50x30 control gives x0 = 1, w = 48, h = 28. A square takes s = 28
    // and moves right by 10, to x = 11, y = 1.
    const int x0 = pw / 2;
    int x = x0, y = x0;
    int w = Width() - pw + 1;
    int h = Height() - pw + 1;
    const int s = std::min(w, h);
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (shape_) {
    case stRectangle:
    case stSquare:
        canvas->Rectangle(x, y, x + w, y + h);
        break;
    case stRoundRect:
    case stRoundSquare:
        // Rounded shapes are drawn straight on the QPainter, using the pen's colour and width and
        // the brush's colour, with clear styles honoured; nothing is drawn without a painter. For
        // a side of 28, r = 7 and the corner radius is 3.5.
        if (QPainter* p = canvas->Painter()) {
            // Corners of a quarter of the smaller side, as the original.
            const int r = std::min(w, h) / 4;
            p->save();
            p->setPen(pen_.Style() == psClear ? QPen(Qt::NoPen)
                                              : QPen(ToQColor(pen_.Color()), pen_.Width()));
            p->setBrush(brush_.Style() == bsClear ? QBrush(Qt::NoBrush)
                                                  : QBrush(ToQColor(brush_.Color())));
            p->drawRoundedRect(QRectF(x, y, w - 1, h - 1), r / 2.0, r / 2.0);
            p->restore();
        }
        break;
    case stEllipse:
    case stCircle:
        canvas->Ellipse(x, y, x + w, y + h);
        break;
    }
}

void TShape::LostRelease() {
    // Ends a press whose release never arrived: OnMouseUp is sent at the last known position with
    // no shift state, and strayRelease_ marks that a late real release must be swallowed.
    if (!pressed_)
        return;
    pressed_ = false;
    mouseCaptured_ = false;
    strayRelease_ = true;
    if (OnMouseUp)
        OnMouseUp(this, button_, 0, last_.x, last_.y);
}

bool TShape::EventBefore(QObject* receiver, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        // A press while one is still held means the first release was lost, so it is reported
        // before the new press.
        LostRelease(); // a second press without a release in between
        strayRelease_ = false;
        pressed_ = true;
        button_ = me->button() == Qt::RightButton    ? mbRight
                  : me->button() == Qt::MiddleButton ? mbMiddle
                                                     : mbLeft;
        last_ = TPoint(int(me->position().x()), int(me->position().y()));
        break;
    }
    case QEvent::MouseButtonRelease:
        if (!pressed_ && strayRelease_) {
            // The release of a drag already ended: reported once only.
            strayRelease_ = false;
            // Returning true consumes the event, so the base class never sees this release.
            return true;
        }
        pressed_ = false;
        break;
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        last_ = TPoint(int(me->position().x()), int(me->position().y()));
        // Moving with no button held while a press is recorded means the release went elsewhere.
        if (pressed_ && me->buttons() == Qt::NoButton)
            LostRelease();
        break;
    }
    default:
        // Other events that EndsAHeldPress reports for the view also end the press.
        if (EndsAHeldPress(e, view_))
            LostRelease();
        break;
    }
    return TControl::EventBefore(receiver, e);
}

// ---------------------------------------------------------------- TBevel

namespace ndui {

class BevelView : public NdWidget<QWidget> {
public:
    explicit BevelView(TBevel* bevel) : NdWidget<QWidget>(bevel), bevel_(bevel) {
        // The bevel lets mouse events through to whatever lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        TCanvas canvas;
        const TCanvas::PaintGuard paint(canvas, &p, TRect(0, 0, width(), height()));
        bevel_->Paint(&canvas);
    }

private:
    TBevel* bevel_;
};

} // namespace ndui

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner, new ndui::BevelView(this)) {}
TBevel::~TBevel() = default;

void TBevel::SetShape(TBevelShape s) {
    shape_ = s;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle s) {
    style_ = s;
    Invalidate();
}

void TBevel::Paint(TCanvas* canvas) {
    // Lowered draws the shadow first (top and left edges) and the highlight second; raised swaps
    // them. bsFrame draws two nested outlines with opposite colours, and bsSpacer draws nothing.
    const TColor dark = clBtnShadow, light = clBtnHighlight;
    const TColor first = style_ == bsLowered ? dark : light;
    const TColor second = style_ == bsLowered ? light : dark;
    const int w = Width(), h = Height();
    auto line = [canvas](TColor c, int x0, int y0, int x1, int y1) {
        canvas->Pen()->SetColor(c);
        canvas->MoveTo(x0, y0);
        canvas->LineTo(x1, y1);
    };
    switch (shape_) {
    case bsBox:
        line(first, 0, h - 1, 0, 0);
        line(first, 0, 0, w - 1, 0);
        line(second, w - 1, 0, w - 1, h - 1);
        line(second, w - 1, h - 1, -1, h - 1);
        break;
    case bsFrame:
        line(first, 0, 0, w - 1, 0);
        line(first, 0, 0, 0, h - 1);
        line(first, w - 2, 1, w - 2, h - 2);
        line(first, 1, h - 2, w - 1, h - 2);
        line(second, 1, 1, w - 2, 1);
        line(second, 1, 1, 1, h - 2);
        line(second, w - 1, 0, w - 1, h);
        line(second, 0, h - 1, w, h - 1);
        break;
    case bsTopLine:
        line(first, 0, 0, w, 0);
        line(second, 0, 1, w, 1);
        break;
    case bsBottomLine:
        line(first, 0, h - 2, w, h - 2);
        line(second, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, h);
        line(second, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(first, w - 2, 0, w - 2, h);
        line(second, w - 1, 0, w - 1, h);
        break;
    case bsSpacer:
        break;
    }
}
