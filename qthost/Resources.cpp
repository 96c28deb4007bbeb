/*
 * Turns compiled-in pictures into the window's artwork and icon. LoadArtwork chooses by scale:
 * shipped strips are read by LoadResourceImage, cut by SliceStrip and checked for completeness,
 * while other scales go to MakeWindowArtwork. Resources are registered before the first read, and
 * a shipped strip that fails a check ends in TException.
 */
#include "qthost/Resources.h"

#include "toolkit/Exception.h"
#include "artwork/Artwork.h"

#include <cstring>
#include <string>
#include <string_view>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitResourceData()
{
    Q_INIT_RESOURCE(vislamp);
}

void RegisterResources()
{
    // The comma expression gives the static a value, so the registration runs once, at the first
    // call.
    static const bool registered = (InitResourceData(), true);
    (void)registered;
}

QImage LoadResourceImage(const QString& path)
{
    RegisterResources();
    QImage image(path);
    if (image.isNull())
        throw TException(Text(TText::ErrorCannotRead, {{"name", path.toStdString()}}));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

static TImage ImageAt(const QImage& strip, int left, int width, int height)
{
    TImage image{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
    for (int y = 0; y < height; ++y) {
        // ARGB32_Premultiplied rows are native 0xAARRGGBB words, the layout TImage uses.
        const auto* row = reinterpret_cast<const std::uint32_t*>(strip.constScanLine(y)) + left;
        // A strip's row spans all its images, so each row is copied separately into the packed
        // pixels: at width 16, row 2 lands at pixel 32.
        std::memcpy(image.Pixels.data() + std::size_t(y) * std::size_t(width), row,
                    std::size_t(width) * sizeof(std::uint32_t));
    }
    return image;
}

TImageList SliceStrip(const QImage& strip, int width, int height)
{
    // The width is tested first because a remainder by zero is undefined. A 96 x 16 strip cut at
    // 16 x 16 gives six images; one 100 wide is refused, as 4 columns are left over.
    if (width <= 0 || strip.height() != height || strip.width() % width != 0)
        throw TException(TText::ErrorWrongPictureSize);
    const QImage pixels = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    TImageList list(width, height);
    for (int left = 0; left < pixels.width(); left += width)
        list.Add(ImageAt(pixels, left, width, height));
    return list;
}

namespace {

// The strips drawn ahead for a scale: "lamps.png" at 1, "lamps@2x.png" at 2.
TArtwork LoadShippedArtwork(double scale, std::string_view suffix)
{
    TArtwork artwork = EmptyArtworkAt(TScale(scale));
    const auto load = [suffix](const TImageList& sizes, std::string_view name) {
        const std::string path = ":/" + std::string(name) + std::string(suffix) + ".png";
        return SliceStrip(LoadResourceImage(QString::fromStdString(path)), sizes.Width(), sizes.Height());
    };
    // The empty artwork's lists supply the image size for each strip before the loaded ones
    // replace them.
    artwork.Lamps = load(artwork.Lamps, "lamps");
    artwork.Gauge = load(artwork.Gauge, "gauge");
    artwork.CloseBox = load(artwork.CloseBox, "closebox");
    if (!IsCompleteAt(artwork, TScale(scale)))
        throw TException(TText::ErrorWrongPictureCount);
    return artwork;
}

} // namespace

TArtwork LoadArtwork(double scale)
{
    // The choice rests on TScale's factor, not the raw argument, and on exact equality: a factor
    // merely near a shipped scale is drawn.
    const double factor = TScale(scale).Factor();
    if (factor == 1.0)
        return LoadShippedArtwork(1.0, {});
    for (const TShippedScale& shipped : ShippedArtworkScales)
        if (factor == shipped.Scale)
            return LoadShippedArtwork(factor, shipped.Suffix);
    return MakeWindowArtwork(factor);
}

QIcon LoadWindowIcon()
{
    RegisterResources();
    QIcon icon;
    for (const char* size : {"256", "48", "32", "16"})
        icon.addFile(QStringLiteral(":/icon_%1.png").arg(QLatin1String(size)));
    return icon;
}
