#include "BenchForm.h"

#include "tools/artgen/Artwork.h"
#include "toolkit/SettingsLocation.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace {

std::string MakePrivateDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vislamp-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern + "/";
}

} // namespace

const TArtwork& BenchArtwork()
{
    static const TArtwork artwork = [] {
        TArtwork made;
        for (int i = 0; i < LampImageCount; ++i)
            made.Lamps.Add(MakeLampImage(i));
        for (int i = 0; i < 2; ++i)
            made.Gauge.Add(MakeGaugeSegmentImage(i));
        made.CloseBox.Add(MakeCloseBoxImage());
        return made;
    }();
    return artwork;
}

TSweepingForm::TSweepingForm(TSize screen)
    : Dir(MakePrivateDir()), Form(Host, BenchArtwork(), SettingsFileName(Dir))
{
    Host.Screen = screen;
    Host.Pointer = {screen.Width / 2, screen.Height * 3 / 4};
    Form.FormCreate();
    Form.ToggleRun();
    Form.FormPaint();
    Form.TakeScreenChanges(Changes);
}

TSweepingForm::~TSweepingForm()
{
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
}

int TSweepingForm::TickToStep()
{
    const int before = Host.RepaintRequests;
    for (int ticks = 1; ticks <= 1000; ++ticks) {
        Form.TMmainTimer();
        if (Host.RepaintRequests != before)
            return ticks;
    }
    throw std::runtime_error("the sweep did not step in 1000 ticks");
}
