/*
 * Keeps each picture as a heap-allocated QIcon owned by the list. Pictures are appended in order,
 * so an index is simply a position in the vector, and deleting one shifts every later index down
 * by one. Width and Height only matter when a picture is drawn. The destructor releases every icon
 * through Clear.
 */
#include "platform/ui/ImgList.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/QtBridge.h"

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

TImageList::~TImageList() {
    Clear();
}

// The regular-file check comes before decoding, so a directory or a missing path returns -1
// without calling QImage's loader; a file that fails to decode also returns -1 and adds nothing.
int TImageList::AddFromFile(const std::string& path) {
    QString p = Qs(path);
    if (!QFileInfo(p).isFile())
        return -1;
    QImage image;
    if (!image.load(p) || image.isNull())
        return -1;
    icons_.push_back(new QIcon(QPixmap::fromImage(image)));
    return Count() - 1;
}

int TImageList::Add(const TBitmap& bitmap) {
    if (bitmap.Image().isNull())
        return -1;
    icons_.push_back(new QIcon(QPixmap::fromImage(bitmap.Image())));
    return Count() - 1;
}

void TImageList::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    delete icons_[static_cast<size_t>(index)];
    icons_.erase(icons_.begin() + index);
}

void TImageList::Clear() {
    for (QIcon* i : icons_)
        delete i;
    icons_.clear();
}

// A copy of the stored QIcon is returned, so the caller never holds a pointer into the list.
QIcon TImageList::Icon(int index) const {
    if (index < 0 || index >= Count())
        return QIcon();
    return *icons_[static_cast<size_t>(index)];
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index) const {
    if (!canvas || !canvas->Painter() || index < 0 || index >= Count())
        return;
    // The icon is rendered at the list's Width x Height, 16 x 16 unless changed, whatever size the
    // source image had.
    QPixmap pm = icons_[static_cast<size_t>(index)]->pixmap(width_, height_);
    canvas->Painter()->drawPixmap(x, y, pm);
}
