// artgen: writes the program's artwork as PNG files into the directory given on the
// command line (the build's regenerate_artwork target points it at resources/), and the
// same pictures in the Windows build's formats into its windows/ folder.

#include "artwork/Artwork.h"
#include "tools/artgen/PngWriter.h"
#include "tools/artgen/WindowsFormats.h"

#include "toolkit/Exception.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Images 0 .. count - 1 of one kind, at one scale.
std::vector<TImage> Series(int count, TImage (*make)(int, double), double scale = 1.0)
{
    std::vector<TImage> images;
    for (int index = 0; index < count; ++index)
        images.push_back(make(index, scale));
    return images;
}

std::string PictureName(int color)
{
    return std::string(LampColors[std::size_t(color)].PictureName);
}

void WriteBytes(const TByteString& bytes, const std::filesystem::path& path)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file.flush())
        throw TException(path.string() + " を書き込めません");
}

// The main window's pictures for a HiDPI screen: "lamps@2x.png" and so on.
void WriteScaledPngs(const TShippedScale& shipped, const std::filesystem::path& directory)
{
    const std::string suffix = std::string(shipped.Suffix) + ".png";
    const double scale = shipped.Scale;
    WritePng(JoinHorizontally(Series(LampImageCount, MakeLampImage, scale)), directory / ("lamps" + suffix));
    WritePng(JoinHorizontally(Series(GaugeImageCount, MakeGaugeSegmentImage, scale)), directory / ("gauge" + suffix));
    WritePng(MakeCloseBoxImage(scale), directory / ("closebox" + suffix));
}

void WritePngs(const std::filesystem::path& directory)
{
    WritePng(JoinHorizontally(Series(LampImageCount, MakeLampImage)), directory / "lamps.png");
    WritePng(JoinHorizontally(Series(GaugeImageCount, MakeGaugeSegmentImage)), directory / "gauge.png");
    WritePng(MakeCloseBoxImage(), directory / "closebox.png");
    for (const TShippedScale& shipped : ShippedArtworkScales)
        WriteScaledPngs(shipped, directory);
    WritePng(MakeCursorImage(1), directory / "cursor1.png");
    WritePng(MakeCursorImage(2), directory / "cursor2.png");
    for (int color = 0; color < LampColorCount; ++color)
        WritePng(MakeDialogLampImage(color), directory / (PictureName(color) + ".png"));
    for (const int size : IconSizes)
        WritePng(MakeIconImage(size), directory / ("icon_" + std::to_string(size) + ".png"));
}

// The main window's pictures in the Windows build's raw format at one scale: "lamps.argb" at 1,
// "lamps@2x.argb" and so on for a HiDPI monitor.
void WriteRawWindowArtwork(double scale, std::string_view suffix, const std::filesystem::path& directory)
{
    const std::string name = std::string(suffix) + ".argb";
    WriteBytes(EncodeRawImage(JoinHorizontally(Series(LampImageCount, MakeLampImage, scale))), directory / ("lamps" + name));
    WriteBytes(EncodeRawImage(JoinHorizontally(Series(GaugeImageCount, MakeGaugeSegmentImage, scale))),
               directory / ("gauge" + name));
    WriteBytes(EncodeRawImage(MakeCloseBoxImage(scale)), directory / ("closebox" + name));
}

// The Windows build compiles these into its executable with its resource script.
void WriteWindowsFiles(const std::filesystem::path& directory)
{
    std::filesystem::create_directories(directory);
    WriteRawWindowArtwork(1.0, {}, directory);
    for (const TShippedScale& shipped : ShippedArtworkScales)
        WriteRawWindowArtwork(shipped.Scale, shipped.Suffix, directory);
    for (int color = 0; color < LampColorCount; ++color)
        WriteBytes(EncodeRawImage(MakeDialogLampImage(color)), directory / (PictureName(color) + ".argb"));
    WriteBytes(EncodeRawImage(MakeIconImage(48)), directory / "icon_48.argb");
    WriteBytes(EncodeMonochromeCursor(MakeCursorImage(1), CursorHotSpot), directory / "cursor1.cur");
    WriteBytes(EncodeMonochromeCursor(MakeCursorImage(2), CursorHotSpot), directory / "cursor2.cur");
    std::vector<TImage> icons;
    for (const int size : IconSizes)
        icons.push_back(MakeIconImage(size));
    WriteBytes(EncodeIcon(icons), directory / "vislamp.ico");
}

void WriteAll(const std::filesystem::path& directory)
{
    WritePngs(directory);
    WriteWindowsFiles(directory / "windows");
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
