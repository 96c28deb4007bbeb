#pragma once

#include "lightbar/Artwork.h"
#include "toolkit/Image.h"

// The artwork compiled into the executable by resources/vislamp.rc: raw premultiplied
// images that tools/artgen writes from the same pictures as the PNGs of the Linux build.

// Throws TException when the resource is missing or damaged.
TImage LoadResourceImage(const wchar_t* name);

// Cuts a horizontal strip into images of width x height, left to right.
TImageList SliceStrip(const TImage& strip, int width, int height);

TArtwork LoadArtwork();
