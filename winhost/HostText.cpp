/*
 * Creates the small UI font and measures and draws captions with it. The caption class keeps one
 * memory context with its font selected for its whole life, and exchanges that font when the DPI
 * changes. Drawing goes through a temporary bitmap: GDI writes the glyphs there, and the marked
 * pixels are then copied to the target in the wanted colour.
 */
#include "winhost/HostText.h"

#include "toolkit/WideTextWin32.h"
#include "winhost/Dpi.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int UiPointSize = 8;

int CALLBACK NoteFamilyFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    // Zero ends the enumeration: one match is enough.
    return 0;
}

bool HasFontFamily(HDC context, const wchar_t* family)
{
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    // Copying one character less than the field holds leaves the zeroed last one as terminator.
    wcsncpy(query.lfFaceName, family, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(context, &query, NoteFamilyFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

LOGFONTW MessageFont()
{
    NONCLIENTMETRICSW metrics{};
    // The call needs the structure's size set beforehand. If it fails, the zeroed font comes back
    // with an empty face name, which CreateUiFont replaces.
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics.lfMessageFont;
}

// Bits of a top-down 32-bit DIB section: rows without padding, 0x00RRGGBB.
HBITMAP CreateTopDownSection(HDC context, TSize size, std::uint32_t** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.Width;
    // The negative height makes the first row in memory the top one, which the indexing in Draw
    // relies on.
    info.bmiHeader.biHeight = -size.Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    const HBITMAP section = CreateDIBSection(context, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    *bits = static_cast<std::uint32_t*>(pixels);
    // On failure both the handle and the bits are null, so callers check before drawing.
    return section;
}

} // namespace

int TextWidthAt96(HWND window, HFONT font, int dpi, const std::wstring& text)
{
    const HDC context = GetDC(window);
    const HGDIOBJ old = SelectObject(context, font);
    SIZE size{};
    GetTextExtentPoint32W(context, text.c_str(), int(text.size()), &size);
    SelectObject(context, old);
    ReleaseDC(window, context);
    // Adding dpi - 1 rounds the division up: 100 pixels at 144 DPI give 9743 / 144 = 67, where
    // plain division would give 66 and cut the text.
    return int((size.cx * 96 + dpi - 1) / dpi);
}

HFONT CreateUiFont(TFontSmoothing smoothing, int dpi)
{
    const HDC screen = GetDC(nullptr);
    LOGFONTW font = HasFontFamily(screen, L"Tahoma") ? LOGFONTW{} : MessageFont();
    // The name is empty either because Tahoma was found or because the message font could not be
    // read.
    if (font.lfFaceName[0] == L'\0')
        wcscpy(font.lfFaceName, L"Tahoma");
    // A negative height asks for the character height without internal leading. Eight points are
    // 11 pixels at 96 DPI and 16 at 144.
    font.lfHeight = -MulDiv(UiPointSize, dpi, 72);
    font.lfWidth = 0;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = smoothing == TFontSmoothing::Off ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY;
    ReleaseDC(nullptr, screen);
    return CreateFontIndirectW(&font);
}

THostText::THostText(int dpi) : FContext(CreateCompatibleDC(nullptr))
{
    UseDpi(dpi);
}

THostText::~THostText()
{
    // The font must be out of the context before it is deleted, so the one found there at first
    // goes back in.
    SelectObject(FContext, FOriginalFont);
    DeleteObject(FFont);
    DeleteDC(FContext);
}

void THostText::UseDpi(int dpi)
{
    if (dpi == FDpi && FFont != nullptr)
        return;
    const HFONT font = CreateUiFont(TFontSmoothing::Off, dpi);
    // The new font is selected before the old one is deleted, since GDI does not delete a selected
    // font. Only the first call sees the context's original font, which the destructor needs.
    const HGDIOBJ previous = SelectObject(FContext, font);
    if (FFont == nullptr)
        FOriginalFont = previous;
    else
        DeleteObject(FFont);
    FFont = font;
    FDpi = dpi;
    FScale = ScaleOfDpi(dpi);
}

TSize THostText::MeasureOnDevice(const std::wstring& text) const
{
    SIZE size{};
    GetTextExtentPoint32W(FContext, text.c_str(), int(text.size()), &size);
    return {int(size.cx), int(size.cy)};
}

TSize THostText::Measure(const std::string& text) const
{
    const TSize device = MeasureOnDevice(WideFromUtf8(text));
    // Rounded up: 67 device pixels at a factor of 1.5 become 45 logical ones.
    const auto logical = [this](int pixels) { return int(std::ceil(pixels / FScale.Factor())); };
    return {logical(device.Width), logical(device.Height)};
}

void THostText::Draw(TBitmap& target, TPoint logicalTopLeft, const std::string& text, TColor color) const
{
    const std::wstring wide = WideFromUtf8(text);
    const TSize size = MeasureOnDevice(wide);
    const TPoint topLeft = FScale.ToDevice(logicalTopLeft);
    // An empty text has no width, and a section cannot be made without one.
    if (size.Width <= 0 || size.Height <= 0)
        return;
    std::uint32_t* bits = nullptr;
    const HBITMAP section = CreateTopDownSection(FContext, size, &bits);
    if (section == nullptr)
        return;
    // White glyphs on the section's zeroed pixels mark where the caption's pixels are.
    const HGDIOBJ original = SelectObject(FContext, section);
    SetBkMode(FContext, TRANSPARENT);
    SetTextColor(FContext, RGB(255, 255, 255));
    TextOutW(FContext, 0, 0, wide.c_str(), int(wide.size()));
    // GDI may still hold the text output in its batch; the flush makes sure it is in the bits
    // before they are read directly.
    GdiFlush();
    const TRect shown = RectAt(topLeft.X, topLeft.Y, size.Width, size.Height).Intersected(target.Bounds());
    // Only the part inside the target is visited, while the index counts from the caption's own
    // corner: with topLeft.X at -3, target column 0 reads section column 3.
    for (int y = shown.Top; y < shown.Bottom; ++y)
        for (int x = shown.Left; x < shown.Right; ++x)
            if (ColorOf(bits[(y - topLeft.Y) * size.Width + (x - topLeft.X)]) != Black)
                target.SetPixel(x, y, color);
    // The section must leave the context before it can be deleted.
    SelectObject(FContext, original);
    DeleteObject(section);
}
