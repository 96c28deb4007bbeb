#include "lightbar/Session.h"

#include "toolkit/IniFile.h"

#include <algorithm>

namespace {

// The remote-session options ("--join" as typed, "--join [CODE]" as the help names it), which
// only the Qt host takes so far.
bool RemoteOption(std::string_view option)
{
    for (const std::string_view name : {"--join", "--relay"})
        if (option == name || (option.starts_with(name) && option[name.size()] == ' '))
            return true;
    return false;
}
constexpr std::string_view RemoteSynopsis = " [--join [CODE]] [--relay URL]";

constexpr std::string_view Section = "Session";

int ReadInRange(const TProfile& profile, std::string_view key, int low, int high, int defaultValue)
{
    const int value = profile.ReadInteger(Section, key, defaultValue);
    return value >= low && value <= high ? value : defaultValue;
}

// What a room code may look like as typed: its 10 digits, with spaces and dashes between.
bool LooksLikeRoomCode(std::string_view typed)
{
    int digits = 0;
    for (const char c : typed) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c != ' ' && c != '-')
            return false;
    }
    return digits == 10;
}

} // namespace

TSessionSettings ReadSessionSettings(const TProfile& profile)
{
    TSessionSettings settings;
    settings.Sound = ReadInRange(profile, "Sound", 0, 1, 0) == 1;
    settings.Tone.Pitch = ReadInRange(profile, "Pitch", MinTonePitch, MaxTonePitch, DefaultTonePitch);
    settings.Tone.Volume = ReadInRange(profile, "Volume", 1, 100, DefaultToneVolume);
    settings.PassesPerSet = ReadInRange(profile, "Passes", 0, MaxPassesPerSet, 0);
    settings.SecondsPerSet = ReadInRange(profile, "Seconds", 0, MaxSecondsPerSet, 0);
    return settings;
}

void ApplyOverrides(TSessionSettings& settings, const TSessionOverrides& overrides)
{
    if (overrides.Sound)
        settings.Sound = *overrides.Sound;
    if (overrides.PassesPerSet)
        settings.PassesPerSet = *overrides.PassesPerSet;
    if (overrides.SecondsPerSet)
        settings.SecondsPerSet = *overrides.SecondsPerSet;
}

namespace {

// The number after an option, when there is one and it lies in low..high.
std::optional<int> NumberAfter(std::span<const std::string_view> arguments, std::size_t& i, int low, int high)
{
    const std::optional<int> number = i + 1 < arguments.size() ? ParseProfileInteger(arguments[++i]) : std::nullopt;
    return number && *number >= low && *number <= high ? number : std::nullopt;
}

} // namespace

TCommandLine ParseCommandLine(std::span<const std::string_view> arguments, TArgumentConvention convention)
{
    const bool windows = convention == TArgumentConvention::Windows;
    TCommandLine line;
    for (std::size_t i = 0; i < arguments.size() && !line.Error; ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h" || (windows && argument == "/?")) {
            line.Help = true;
        } else if (argument == "--sound") {
            line.Overrides.Sound = true;
        } else if (argument == "--passes") {
            line.Overrides.PassesPerSet = NumberAfter(arguments, i, 0, MaxPassesPerSet);
            if (!line.Overrides.PassesPerSet)
                line.Error = TText::UsagePassesNeedNumber;
        } else if (argument == "--seconds") {
            line.Overrides.SecondsPerSet = NumberAfter(arguments, i, 0, MaxSecondsPerSet);
            if (!line.Overrides.SecondsPerSet)
                line.Error = TText::UsageSecondsNeedNumber;
        } else if (argument == "--control") {
            line.ControlWindow = true;
        } else if (argument == "--screen") {
            line.Screen = NumberAfter(arguments, i, 1, MaxScreenNumber).value_or(0);
            if (line.Screen == 0)
                line.Error = TText::UsageScreenNeedsNumber;
        } else if (windows && RemoteOption(argument)) {
            // The Windows build has no relay transport yet: a join must not start a local bar.
            line.Error = TText::UsageUnknownOption;
            line.ErrorArgument = argument;
        } else if (argument == "--join") {
            // The code is optional: the program asks for it when the next argument is another option.
            const bool codeFollows = i + 1 < arguments.size() && !arguments[i + 1].starts_with("-");
            line.Join = codeFollows ? std::string(arguments[++i]) : std::string();
            if (codeFollows && !LooksLikeRoomCode(*line.Join))
                line.Error = TText::UsageJoinNeedsCode;
        } else if (argument == "--relay") {
            line.Relay = i + 1 < arguments.size() ? arguments[++i] : std::string_view();
            if (!line.Relay.starts_with("wss://"))
                line.Error = TText::UsageRelayNeedsUrl;
        } else if (argument == "--language") {
            const std::string_view code = i + 1 < arguments.size() ? arguments[++i] : std::string_view();
            if (ShippedLanguage(code))
                line.Language = code;
            else
                line.Error = TText::UsageLanguageNeedsCode;
        } else if (argument.starts_with("--") || windows) {
            line.Error = TText::UsageUnknownOption;
            line.ErrorArgument = argument;
        }
    }
    return line;
}

namespace {

int MaxNumberOf(TText error)
{
    switch (error) {
    case TText::UsageSecondsNeedNumber: return MaxSecondsPerSet;
    case TText::UsageScreenNeedsNumber: return MaxScreenNumber;
    default: return MaxPassesPerSet;
    }
}

} // namespace

std::string CommandLineError(const TCommandLine& line)
{
    if (!line.Error)
        return {};
    const std::string languages = LanguageCodeList();
    return Text(
        *line.Error,
        {{"option", line.ErrorArgument}, {"max", std::to_string(MaxNumberOf(*line.Error))}, {"languages", languages}});
}

namespace {

bool IsBlank(std::string_view line)
{
    return line.find_first_not_of(' ') == std::string_view::npos;
}

// The catalogue's usage text is laid out in columns for a terminal: option lines begin with
// two spaces, the option and its description apart by two or more, and a description goes on
// in lines indented further. A proportional font cannot align columns with spaces, so for a
// message box each option gets a line of its own with its description after a tab below it,
// and every paragraph runs on for the box to wrap.
std::string LaidOutInLines(std::string_view columns, TArgumentConvention convention)
{
    const bool windows = convention == TArgumentConvention::Windows;
    std::string text;
    bool inParagraph = false;
    bool skipping = false; // an option Windows does not take, with its description's lines
    while (!columns.empty()) {
        const std::size_t end = std::min(columns.find('\n'), columns.size());
        std::string_view line = columns.substr(0, end);
        columns.remove_prefix(std::min(end + 1, columns.size()));
        const std::size_t indent = line.find_first_not_of(' ');
        const std::size_t gap = indent == 2 ? line.find("  ", indent) : std::string_view::npos;
        if (windows) {
            if (gap != std::string_view::npos || IsBlank(line))
                skipping = gap != std::string_view::npos && RemoteOption(line.substr(indent, gap - indent));
            if (skipping)
                continue;
        }
        std::string synopsis;
        if (windows && line.find(RemoteSynopsis) != std::string_view::npos) {
            synopsis = std::string(line);
            synopsis.erase(synopsis.find(RemoteSynopsis), RemoteSynopsis.size());
            line = synopsis;
        }
        if (IsBlank(line)) {
            text += inParagraph ? "\n\n" : "\n";
            inParagraph = false;
        } else if (gap != std::string_view::npos) {
            std::string name(line.substr(indent, gap - indent));
            if (name == "--help" && convention == TArgumentConvention::Windows)
                name += ", /?";
            text +=
                (inParagraph ? "\n" : "") + name + "\n\t" + std::string(line.substr(line.find_first_not_of(' ', gap)));
            inParagraph = true;
        } else {
            text += (inParagraph ? " " : "") + std::string(line.substr(indent == std::string_view::npos ? 0 : indent));
            inParagraph = true;
        }
    }
    return inParagraph ? text + "\n" : text;
}

} // namespace

std::string UsageText(THelpLayout layout, TArgumentConvention convention)
{
    const std::string columns = Text(TText::UsageText, {{"languages", LanguageCodeList()}});
    return layout == THelpLayout::Columns ? columns : LaidOutInLines(columns, convention);
}

bool ControlWindowWanted(const TCommandLine& line, const std::string& settingsFileName)
{
    if (line.ControlWindow)
        return true;
    return !settingsFileName.empty() && TIniFile(settingsFileName).ReadInteger(Section, "Control", 0) == 1;
}

int ChooseRunLanguage(const TCommandLine& line, const std::string& settingsFileName,
                      std::span<const std::string> desktop)
{
    const std::string kept = settingsFileName.empty()
        ? std::string()
        : TIniFile(settingsFileName).ReadString(Section, "Language").value_or("");
    return ChooseLanguage(line.Language, kept, desktop);
}
