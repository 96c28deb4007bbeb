// artgen: writes the program's artwork as PNG files into the directory given on the
// command line (the build's regenerate_artwork target points it at resources/).

#include "tools/artgen/Artwork.h"
#include "tools/artgen/PngWriter.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<TImage> Series(int first, int count, TImage (*make)(int))
{
    std::vector<TImage> images;
    for (int index = first; index < first + count; ++index)
        images.push_back(make(index));
    return images;
}

void WriteAll(const std::filesystem::path& directory)
{
    WritePng(JoinHorizontally(Series(0, LampImageCount, MakeLampImage)), directory / "lamps.png");
    WritePng(JoinHorizontally(Series(0, 2, MakeGaugeSegmentImage)), directory / "gauge.png");
    WritePng(MakeCloseBoxImage(), directory / "closebox.png");
    WritePng(MakeCursorImage(1), directory / "cursor1.png");
    WritePng(MakeCursorImage(2), directory / "cursor2.png");
    for (int color = 0; color < LampColorCount; ++color)
        WritePng(MakeDialogLampImage(color), directory / (std::string(LampColors[std::size_t(color)].PictureName) + ".png"));
    for (const int size : IconSizes)
        WritePng(MakeIconImage(size), directory / ("icon_" + std::to_string(size) + ".png"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: artgen OUTPUT_DIRECTORY\n";
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        WriteAll(argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "artgen: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
