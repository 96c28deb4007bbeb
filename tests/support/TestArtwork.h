#pragma once

#include "lightbar/Artwork.h"

// The images the program carries, drawn by the generator's own code once per process and
// scale, so no test needs the PNG files or a decoder.
const TArtwork& TestArtwork(double scale = 1.0);
