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

// Throws TException when an image is missing or of the wrong size.
TArtwork LoadArtwork();

QIcon LoadWindowIcon();
