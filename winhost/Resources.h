#pragma once

#include "lightbar/Artwork.h"
#include "toolkit/Image.h"

// The artwork compiled into the executable by resources/vislamp.rc: raw premultiplied
// images that tools/artgen writes from the artwork layer's pictures as the PNGs of the Linux build.

// Throws TException when the resource is missing or damaged.
TImage LoadResourceImage(const wchar_t* name);

// Cuts a horizontal strip into images of width x height, left to right.
TImageList SliceStrip(const TImage& strip, int width, int height);

// The main window's pictures at a scale, as the monitor's DPI asks for: those of 1 and of the
// shipped scales compiled in, any other drawn at start-up with the artwork layer's code (which
// takes some tenths of a second).
TArtwork LoadArtwork(double scale);

// The dialogs' pictures for a dialog at that scale, drawn the same way.
TImage LoadDialogLampPicture(int color, double scale);
TImage LoadDialogIconPicture(double scale);
