#include "FormFixture.h"

#include "FileTestSupport.h"
#include "toolkit/Canvas.h"
#include "toolkit/SettingsLocation.h"

namespace {

int CodePoints(const std::string& text)
{
    int count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

} // namespace

TSize TFakeHost::MeasureText(const std::string& text)
{
    return {CodePoints(text) * GlyphWidth, GlyphHeight};
}

void TFakeHost::DrawText(TBitmap& target, TPoint topLeft, const std::string& text, TColor color)
{
    const TSize size = MeasureText(text);
    TCanvas(target).FillRect(RectAt(topLeft.X, topLeft.Y, size.Width, size.Height), color);
}

TTempDir::TTempDir() : FPath(MakeTemporaryDirectory("vislamp-test-"))
{
}

TTempDir::~TTempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

void TTempDir::Write(const std::string& name, const std::string& content) const
{
    std::ofstream(File(name), std::ios::binary) << content;
}

std::string TTempDir::Read(const std::string& name) const
{
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

int TFormProbe::CountLitLamps() const
{
    int lit = 0;
    for (int i = 0; i < FLampSettings.Count; ++i) {
        const TPoint at = LampPosition(i);
        lit += FBackBuffer.Pixel(at.X + 19, at.Y + 19) != Black;
    }
    return lit;
}

int TFormProbe::LitLamp() const
{
    int found = -1;
    for (int i = 0; i < FLampSettings.Count; ++i) {
        const TPoint at = LampPosition(i);
        if (FBackBuffer.Pixel(at.X + 19, at.Y + 19) != Black)
            found = found == -1 ? i : -2;
    }
    return found;
}

void FormTest::Create(TSize screen)
{
    Host.Screen = screen;
    Form = std::make_unique<TFormProbe>(Host, MakeTestArtwork(), SettingsFileName(Dir.Path()));
    Form->FormCreate();
}

int FormTest::TicksToNextStep(int limit)
{
    for (int ticks = 1; ticks <= limit; ++ticks) {
        const int before = Host.RepaintRequests;
        Form->TMmainTimer();
        if (Host.RepaintRequests != before)
            return ticks;
    }
    return -1;
}

void FormTest::Tick(int count)
{
    for (int i = 0; i < count; ++i)
        Form->TMmainTimer();
}

void FormTest::MoveTo(int x, int y)
{
    Host.Pointer = {x, y};
    Form->FormMouseMove({}, x, y);
}

void FormTest::Click(int x, int y)
{
    Host.Pointer = {x, y};
    Form->FormMouseDown(TMouseButton::Left, {}, x, y);
    Form->FormClick();
    Form->FormMouseUp(TMouseButton::Left, {}, x, y);
}
