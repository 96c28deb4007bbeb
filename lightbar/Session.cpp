#include "lightbar/Session.h"

#include "toolkit/IniFile.h"

namespace {

constexpr std::string_view Section = "Session";

int ReadInRange(const TProfile& profile, std::string_view key, int low, int high, int defaultValue)
{
    const int value = profile.ReadInteger(Section, key, defaultValue);
    return value >= low && value <= high ? value : defaultValue;
}

} // namespace

TSessionSettings ReadSessionSettings(const TProfile& profile)
{
    TSessionSettings settings;
    settings.Sound = ReadInRange(profile, "Sound", 0, 1, 0) == 1;
    settings.Tone.Pitch = ReadInRange(profile, "Pitch", MinTonePitch, MaxTonePitch, DefaultTonePitch);
    settings.Tone.Volume = ReadInRange(profile, "Volume", 1, 100, DefaultToneVolume);
    settings.PassesPerSet = ReadInRange(profile, "Passes", 0, MaxPassesPerSet, 0);
    return settings;
}

void ApplyOverrides(TSessionSettings& settings, const TSessionOverrides& overrides)
{
    if (overrides.Sound)
        settings.Sound = *overrides.Sound;
    if (overrides.PassesPerSet)
        settings.PassesPerSet = *overrides.PassesPerSet;
}

TCommandLine ParseCommandLine(std::span<const std::string_view> arguments)
{
    TCommandLine line;
    for (std::size_t i = 0; i < arguments.size() && !line.Error; ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            line.Help = true;
        } else if (argument == "--sound") {
            line.Overrides.Sound = true;
        } else if (argument == "--passes") {
            const std::optional<int> passes =
                i + 1 < arguments.size() ? ParseProfileInteger(arguments[++i]) : std::nullopt;
            if (passes && *passes >= 0 && *passes <= MaxPassesPerSet)
                line.Overrides.PassesPerSet = *passes;
            else
                line.Error = TText::UsagePassesNeedNumber;
        } else if (argument == "--language") {
            const std::string_view code = i + 1 < arguments.size() ? arguments[++i] : std::string_view();
            if (ShippedLanguage(code))
                line.Language = code;
            else
                line.Error = TText::UsageLanguageNeedsCode;
        } else if (argument.starts_with("--")) {
            line.Error = TText::UsageUnknownOption;
            line.ErrorArgument = argument;
        }
    }
    return line;
}

std::string CommandLineError(const TCommandLine& line)
{
    if (!line.Error)
        return {};
    const std::string languages = LanguageCodeList();
    return Text(*line.Error,
                {{"option", line.ErrorArgument}, {"max", std::to_string(MaxPassesPerSet)}, {"languages", languages}});
}

std::string UsageText()
{
    return Text(TText::UsageText, {{"languages", LanguageCodeList()}});
}

int ChooseRunLanguage(const TCommandLine& line, const std::string& settingsFileName,
                      std::span<const std::string> desktop)
{
    const std::string kept = settingsFileName.empty()
        ? std::string()
        : TIniFile(settingsFileName).ReadString(Section, "Language").value_or("");
    return ChooseLanguage(line.Language, kept, desktop);
}
