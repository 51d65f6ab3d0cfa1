// Graphic controls: TImage (a picture to draw on or to load, JPEG pictures
// decoded with libjpeg), TShape and TBevel.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace ndui {
class ImageView;
class ShapeView;
class BevelView;
} // namespace ndui

// A picture: one bitmap, loaded from a file (JPEG through libjpeg; BMP and
// PNG through Qt) or drawn on through its canvas.
class TPicture {
public:
    TPicture();
    ~TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // A picture that cannot be read leaves the old one and answers false;
    // LastError() tells why.
    bool LoadFromFile(const std::string& path);
    bool LoadFromJpeg(const std::uint8_t* data, std::size_t size);
    void Assign(const TPicture* other); // null clears
    void Clear();
    bool Empty() const;
    int Width() const;
    int Height() const;
    // The bitmap (created empty on first use).
    TBitmap* Bitmap();
    const std::string& LastError() const { return error_; }

    // Qt boundary.
    void SetImage(const QImage& image);
    const QImage* Image() const;

private:
    std::unique_ptr<TBitmap> bitmap_;
    std::string error_;
};

class TImage : public TControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;

    TPicture* Picture();
    // Drawing goes on the picture; an empty picture first becomes a white
    // bitmap of the control's size.
    TCanvas* Canvas();
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    bool Center() const { return center_; }
    void SetCenter(bool on);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool on);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    // Pixels of the transparent colour are not drawn. The colour is the
    // picture's bottom-left pixel unless set.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    TColor TransparentColor() const;
    void SetTransparentColor(TColor c);
    // Where the picture lands in the control.
    TRect DestRect() const;

private:
    friend class ndui::ImageView;
    void PictureChanged();
    ndui::ImageView* view_ = nullptr;
    TPicture picture_;
    bool stretch_ = false, center_ = false, proportional_ = false, autoSize_ = false;
    bool transparent_ = false;
    bool fixedTransparentColor_ = false;
    TColor transparentColor_ = clNone;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A shape that can be dragged by its mouse handlers. A press is always
// followed by OnMouseUp: when the release is lost (the shape is hidden, the
// window loses the mouse) the shape reports it at the next chance.
class TShape : public TControl {
public:
    explicit TShape(TComponent* AOwner);
    ~TShape() override;

    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType s);
    TPen* Pen();
    TBrush* Brush();
    bool MouseHeld() const { return pressed_; }

    bool EventBefore(QObject* receiver, QEvent* e) override;

private:
    friend class ndui::ShapeView;
    void Paint(TCanvas* canvas);
    void LostRelease();
    ndui::ShapeView* view_ = nullptr;
    TShapeType shape_ = stRectangle;
    TPen pen_;
    TBrush brush_;
    bool pressed_ = false;
    bool strayRelease_ = false;
    TMouseButton button_ = mbLeft;
    TPoint last_;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl {
public:
    explicit TBevel(TComponent* AOwner);
    ~TBevel() override;
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape s);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle s);

private:
    friend class ndui::BevelView;
    void Paint(TCanvas* canvas);
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};
