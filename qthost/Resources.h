#pragma once

#include "lightbar/Artwork.h"

#include <QIcon>
#include <QImage>
#include <QString>

// The artwork compiled into the executable (resources/vislamp.qrc).

// Safe to call more than once; every loader below calls it, because a static
// library's resources are linked in only when something refers to them.
void RegisterResources();

// In Format_ARGB32_Premultiplied; throws TException when the resource is missing.
QImage LoadResourceImage(const QString& path);

// Cuts a horizontal strip into images of width x height, left to right.
TImageList SliceStrip(const QImage& strip, int width, int height);

// The main window's pictures at a scale: those compiled in at 1 and at ShippedArtworkScales,
// drawn now by the artwork layer's code at any other. Throws TException when an image is missing
// or of the wrong size.
TArtwork LoadArtwork(double scale = 1.0);

QIcon LoadWindowIcon();
