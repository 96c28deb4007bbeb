// The settings file: four integers in section Pref, read at creation, written at close. The bar's
// place and the lamp count are kept as the user chose them and fitted to each screen apart.
#include "lightbar/VislampForm.h"

#include "toolkit/IniFile.h"

#include <limits>

namespace {

constexpr std::string_view Section = "Pref";
constexpr std::string_view ControlSection = "Control";

std::optional<TRect> ReadControlPlace(const TIniFile& ini)
{
    constexpr int Missing = std::numeric_limits<int>::min();
    const int left = ini.ReadInteger(ControlSection, "Left", Missing);
    const int top = ini.ReadInteger(ControlSection, "Top", Missing);
    const int width = ini.ReadInteger(ControlSection, "Width", 0);
    const int height = ini.ReadInteger(ControlSection, "Height", 0);
    if (left == Missing || top == Missing || width <= 0 || height <= 0)
        return std::nullopt;
    return TRect{left, top, left + width, top + height};
}

} // namespace

void TVislampForm::LoadSettings()
{
    const TIniFile ini(FSettingsFileName);
    FBarTop = ini.ReadInteger(Section, "Pos", (FBufferRect.Height() - FBarHeight) / 2);
    FLampSettings.Color = ini.ReadInteger(Section, "Color", DefaultLampColor);
    FLampSettings.Count = ini.ReadInteger(Section, "Num", FLampSettings.MaxCount);
    FSpeedLevel = ini.ReadInteger(Section, "Rate", DefaultSpeedLevel);
    FSession = ReadSessionSettings(ini.Profile());
    FControlPlace = ReadControlPlace(ini);
    ApplyOverrides(FSession, FSessionOverrides);
}

void TVislampForm::ValidateSettings()
{
    // A place above the menu or a row shorter than the shortest fits no screen and is replaced
    // as at every start; a place or a count only this screen is too small for stays the user's.
    const int lowestTop = FBufferRect.Height() - FBarHeight;
    FChosenBarTop = FBarTop < FMenuRect.Bottom ? lowestTop / 2 : FBarTop;
    FChosenLampCount = FLampSettings.Count < MinLampCount ? FLampSettings.MaxCount : FLampSettings.Count;
    if (!IsLampColor(FLampSettings.Color))
        FLampSettings.Color = DefaultLampColor;
    if (FSpeedLevel <= 0 || FSpeedLevel > SpeedLevelCount)
        FSpeedLevel = DefaultSpeedLevel;
    FitSettingsToScreen();
}

// What this screen shows of the user's choice: out of range here, the centred bar and the
// full row, as the file's rules replace such values.
void TVislampForm::FitSettingsToScreen()
{
    const int lowestTop = FBufferRect.Height() - FBarHeight;
    const bool barFits = FChosenBarTop >= FMenuRect.Bottom && FChosenBarTop <= lowestTop;
    FBarTop = barFits ? FChosenBarTop : lowestTop / 2;
    const bool countFits = FChosenLampCount >= MinLampCount && FChosenLampCount <= FLampSettings.MaxCount;
    FLampSettings.Count = countFits ? FChosenLampCount : FLampSettings.MaxCount;
    FLampGap = ComputeLampGap();
}

void TVislampForm::SaveSettings()
{
    // Re-read so that whatever else is in the file now is kept; one replacement
    // writes all four keys, so a failure never leaves half of them.
    TIniFile ini(FSettingsFileName);
    ini.WriteInteger(Section, "Pos", FChosenBarTop);
    ini.WriteInteger(Section, "Color", FLampSettings.Color);
    ini.WriteInteger(Section, "Num", FChosenLampCount);
    ini.WriteInteger(Section, "Rate", FSpeedLevel);
    // A run without the control window leaves its keys as they were.
    if (FControlPlaceKept && FControlPlace) {
        ini.WriteInteger(ControlSection, "Left", FControlPlace->Left);
        ini.WriteInteger(ControlSection, "Top", FControlPlace->Top);
        ini.WriteInteger(ControlSection, "Width", FControlPlace->Width());
        ini.WriteInteger(ControlSection, "Height", FControlPlace->Height());
    }
    ini.UpdateFile();
}

void TVislampForm::KeepControlWindowPlace(const TRect& place)
{
    FControlPlace = place;
    FControlPlaceKept = true;
}
