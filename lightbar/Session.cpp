#include "lightbar/Session.h"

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
    for (std::size_t i = 0; i < arguments.size() && line.Error.empty(); ++i) {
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
                line.Error = "--passes needs a number from 0 to " + std::to_string(MaxPassesPerSet);
        } else if (argument.starts_with("--")) {
            line.Error = "unknown option " + std::string(argument);
        }
    }
    return line;
}

const std::string_view CommandLineHelp =
    "Usage: vislamp [--sound] [--passes N] [--help]\n"
    "\n"
    "  --sound      a short tone in the left ear when the light reaches the left end, and in the\n"
    "               right ear at the right end (headphones); for this run\n"
    "  --passes N   stop by itself after N passes from one end to the other (0: no limit);\n"
    "               for this run\n"
    "  --help       this text\n"
    "\n"
    "The same can be kept in Vislamp.ini, section [Session]: Sound=1, Pitch=500 (Hz, 200..2000),\n"
    "Volume=50 (1..100), Passes=24.\n";
