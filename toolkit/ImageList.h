#pragma once

#include "toolkit/Image.h"

#include <vector>

// A set of images of one size, drawn by index.
class TImageList {
public:
    TImageList() = default;
    TImageList(int width, int height) : FWidth(width), FHeight(height) {}

    // Throws TException when the image is not of the list's size.
    void Add(TImage image);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return int(FImages.size()); }
    const TImage& Image(int index) const { return FImages.at(std::size_t(index)); }

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<TImage> FImages;
};
