#include "qthost/HostText.h"

#include "toolkit/Scale.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

static QFont CaptionFont()
{
    QFont font = QFontDatabase::hasFamily("Tahoma") ? QFont("Tahoma") : QGuiApplication::font();
    font.setPointSize(8);
    // Small captions are drawn without smoothing, as the system draws 8-point UI
    // text; every glyph pixel is then exactly the pen colour, on any font setup.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

THostText::THostText() : FFont(CaptionFont()), FMetrics(FFont)
{}

TSize THostText::Measure(const std::string& text) const
{
    return {FMetrics.horizontalAdvance(QString::fromStdString(text)), FMetrics.height()};
}

void THostText::Draw(TBitmap& target, TPoint topLeft, const std::string& text, TColor color, double scale) const
{
    if (target.Width() <= 0 || target.Height() <= 0)
        return;
    QImage image(reinterpret_cast<uchar*>(target.Bits()), target.Width(), target.Height(),
                 qsizetype(target.Width()) * 4, QImage::Format_RGB32);
    // The painter then places the text in logical pixels and renders the glyphs at the
    // image's own resolution, from the font's outlines rather than its 1x bitmaps.
    image.setDevicePixelRatio(TScale(scale).Factor());
    QPainter painter(&image);
    painter.setFont(FFont);
    painter.setPen(QColor(RedOf(color), GreenOf(color), BlueOf(color)));
    painter.drawText(QPoint(topLeft.X, topLeft.Y + FMetrics.ascent()), QString::fromStdString(text));
}
