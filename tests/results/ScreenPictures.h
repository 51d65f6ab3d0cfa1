// Pictures of windows on a real display: the artifact file a picture is kept
// in, and the count of plainly red pixels (NG values drawn in red).
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include "tests/support/BuildPaths.h"

namespace results_test {

// The artifact file of a picture (its folder made on the way).
inline QString ArtifactFile(const char* name) {
    QDir dir(QString::fromUtf8(ND_ARTIFACT_DIR));
    EXPECT_TRUE(dir.mkpath("."));
    return dir.absoluteFilePath(name);
}

inline int RedPixels(const QImage& image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return red;
}

} // namespace results_test
