// The settings file: four integers in section Pref, read at creation, written at close.
#include "lightbar/VislampForm.h"

#include "toolkit/IniFile.h"

namespace {

constexpr std::string_view Section = "Pref";

} // namespace

void TVislampForm::LoadSettings()
{
    const TIniFile ini(FSettingsFileName);
    FBarTop = ini.ReadInteger(Section, "Pos", (FBufferRect.Height() - FBarHeight) / 2);
    FLampSettings.Color = ini.ReadInteger(Section, "Color", DefaultLampColor);
    FLampSettings.Count = ini.ReadInteger(Section, "Num", FLampSettings.MaxCount);
    FSpeedLevel = ini.ReadInteger(Section, "Rate", DefaultSpeedLevel);
    FSession = ReadSessionSettings(ini.Profile());
    ApplyOverrides(FSession, FSessionOverrides);
}

void TVislampForm::ValidateSettings()
{
    const int lowestBottom = FBufferRect.Height() - FBarHeight;
    if (FBarTop < FMenuRect.Bottom || FBarTop > lowestBottom)
        FBarTop = lowestBottom / 2;
    if (!IsLampColor(FLampSettings.Color))
        FLampSettings.Color = DefaultLampColor;
    if (FLampSettings.Count < MinLampCount || FLampSettings.Count > FLampSettings.MaxCount)
        FLampSettings.Count = FLampSettings.MaxCount;
    if (FSpeedLevel <= 0 || FSpeedLevel > SpeedLevelCount)
        FSpeedLevel = DefaultSpeedLevel;
    FLampGap = ComputeLampGap();
}

void TVislampForm::SaveSettings()
{
    // Re-read so that whatever else is in the file now is kept; one replacement
    // writes all four keys, so a failure never leaves half of them.
    TIniFile ini(FSettingsFileName);
    ini.WriteInteger(Section, "Pos", FBarTop);
    ini.WriteInteger(Section, "Color", FLampSettings.Color);
    ini.WriteInteger(Section, "Num", FLampSettings.Count);
    ini.WriteInteger(Section, "Rate", FSpeedLevel);
    ini.UpdateFile();
}
