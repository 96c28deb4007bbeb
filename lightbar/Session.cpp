#include "lightbar/Session.h"

#include <algorithm>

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

TCommandLine ParseCommandLine(std::span<const std::string_view> arguments, TArgumentConvention convention)
{
    const bool windows = convention == TArgumentConvention::Windows;
    TCommandLine line;
    for (std::size_t i = 0; i < arguments.size() && line.Error.empty(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h" || (windows && argument == "/?")) {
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
        } else if (argument.starts_with("--") || windows) {
            line.Error = "unknown option " + std::string(argument);
        }
    }
    return line;
}

namespace {

struct TOptionHelp {
    std::string_view Name;
    std::string_view Description;
};

constexpr TOptionHelp OptionHelps[] = {
    {"--sound", "a short tone in the left ear when the light reaches the left end, and in the right ear at the right "
                "end (headphones); for this run"},
    {"--passes N", "stop by itself after N passes from one end to the other (0: no limit); for this run"},
    {"--help", "this text"},
};

constexpr std::size_t NameColumn = 2;
constexpr std::size_t DescriptionColumn = 15;
constexpr std::size_t LineWidth = 95;

// Breaks the text at spaces into lines that fit from the description column to the line width.
std::string WrappedDescription(std::string_view text)
{
    const std::string indent(DescriptionColumn, ' ');
    std::string wrapped;
    std::size_t column = DescriptionColumn;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        if (column > DescriptionColumn && column + 1 + end > LineWidth) {
            wrapped += "\n" + indent;
            column = DescriptionColumn;
        } else if (column > DescriptionColumn) {
            wrapped += ' ';
            ++column;
        }
        wrapped += text.substr(0, end);
        column += end;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return wrapped;
}

std::string OptionLine(const TOptionHelp& option, THelpLayout layout, TArgumentConvention convention)
{
    const std::string name = std::string(option.Name)
        + (option.Name == "--help" && convention == TArgumentConvention::Windows ? ", /?" : "");
    if (layout == THelpLayout::Lines)
        return name + "\n\t" + std::string(option.Description) + "\n";
    const std::size_t nameEnd = NameColumn + name.size();
    const std::string padding(nameEnd < DescriptionColumn ? DescriptionColumn - nameEnd : 1, ' ');
    return std::string(NameColumn, ' ') + name + padding + WrappedDescription(option.Description) + "\n";
}

} // namespace

std::string CommandLineHelpText(THelpLayout layout, TArgumentConvention convention)
{
    std::string text = "Usage: vislamp [--sound] [--passes N] [--help]\n\n";
    for (const TOptionHelp& option : OptionHelps)
        text += OptionLine(option, layout, convention);
    // A message box wraps its text itself.
    return text + "\nThe same can be kept in Vislamp.ini, section [Session]: Sound=1, Pitch=500 (Hz, 200..2000),"
        + (layout == THelpLayout::Columns ? "\n" : " ") + "Volume=50 (1..100), Passes=24.\n";
}

const std::string CommandLineHelp = CommandLineHelpText(THelpLayout::Columns, TArgumentConvention::Toolkit);
