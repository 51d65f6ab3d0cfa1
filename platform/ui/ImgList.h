// Image lists: small pictures (icons) that menus and tool bars show by
// index.
#pragma once

#include "platform/ui/Component.h"

#include <string>
#include <vector>

class QIcon;
class TCanvas;
class TBitmap;

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* AOwner);
    ~TImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int w) { width_ = w; }
    void SetHeight(int h) { height_ = h; }
    int Count() const { return static_cast<int>(icons_.size()); }
    // Loads a picture file (.ico, .png, .bmp, ...); answers its index, or
    // -1 when the file cannot be read (nothing is added).
    int AddFromFile(const std::string& path);
    int Add(const TBitmap& bitmap);
    void Delete(int index);
    void Clear();
    // Draws picture index with its top-left corner at (x, y).
    void Draw(TCanvas* canvas, int x, int y, int index) const;

    // Qt boundary: the icon of an index (a null icon outside the list).
    QIcon Icon(int index) const;

private:
    int width_ = 16;
    int height_ = 16;
    std::vector<QIcon*> icons_;
};
