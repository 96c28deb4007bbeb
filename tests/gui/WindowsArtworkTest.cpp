// The Windows build carries the artwork as raw images (resources/windows/*.argb); here the
// Qt build's loader reads the PNGs, so a difference of a single pixel shows up.
#include "qthost/Resources.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// As tools/artgen/WindowsFormats.h writes them: width, height, then the pixels, little-endian.
QImage ReadRawImage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto word = [&bytes](qsizetype offset) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | std::uint8_t(bytes[offset + i]);
        return value;
    };
    if (bytes.size() < 8)
        return {};
    const int width = int(word(0));
    const int height = int(word(4));
    if (bytes.size() != 8 + qsizetype(width) * height * 4)
        return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, word(8 + (qsizetype(y) * width + x) * 4));
    return image;
}

class WindowsArtworkTest : public testing::TestWithParam<const char*> {};

TEST_P(WindowsArtworkTest, RawImageHasThePixelsTheLinuxBuildLoads)
{
    const QString name = QString::fromLatin1(GetParam());
    const QImage loaded = LoadResourceImage(":/" + name + ".png");
    const QImage raw = ReadRawImage(QStringLiteral(VISLAMP_RESOURCES "/windows/") + name + ".argb");
    ASSERT_FALSE(raw.isNull()) << name.toStdString();
    ASSERT_EQ(raw.size(), loaded.size());
    for (int y = 0; y < raw.height(); ++y)
        for (int x = 0; x < raw.width(); ++x)
            ASSERT_EQ(raw.pixel(x, y), loaded.pixel(x, y)) << name.toStdString() << " at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(EveryPicture, WindowsArtworkTest,
                         testing::Values("lamps", "gauge", "closebox", "lamp_orange", "lamp_green", "lamp_blue",
                                         "icon_48"));

} // namespace
