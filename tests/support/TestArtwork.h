#pragma once

#include "lightbar/Artwork.h"

// The images the program carries, drawn by the generator's own code once per process,
// so no test needs the PNG files or a decoder.
const TArtwork& TestArtwork();
