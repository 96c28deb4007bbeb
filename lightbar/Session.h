#pragma once

// What the person running a session can switch on beyond the light itself: a tone at each end
// of the row, and a limit on the passes or the seconds of one set. Both are off unless the settings file's
// [Session] section or the command line switches them on; the window never writes them. The
// same section may name the language (Language=de), which the program reads and never writes.

#include "texts/Catalogue.h"
#include "toolkit/Profile.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

inline constexpr int DefaultTonePitch = 500; // Hz, in the range practitioners use
inline constexpr int MinTonePitch = 200;
inline constexpr int MaxTonePitch = 2000;
inline constexpr int DefaultToneVolume = 50; // percent of full scale
inline constexpr int MaxPassesPerSet = 100000;
inline constexpr int MaxSecondsPerSet = 86400; // a day: no set is longer
inline constexpr int MaxScreenNumber = 64;

struct TTone {
    int Pitch = DefaultTonePitch;
    int Volume = DefaultToneVolume;

    friend bool operator==(const TTone&, const TTone&) = default;
};

struct TSessionSettings {
    bool Sound = false;
    TTone Tone;
    int PassesPerSet = 0; // a pass is one travel from one end of the row to the other; 0: no limit
    // The set ends at the first end of the row the lamp reaches once this many seconds have
    // passed since its start; 0: no limit. With a pass limit too, whichever comes first.
    int SecondsPerSet = 0;

    friend bool operator==(const TSessionSettings&, const TSessionSettings&) = default;
};

// [Session]: Sound (0 or 1), Pitch (Hz), Volume (1..100), Passes (0..MaxPassesPerSet), Seconds
// (0..MaxSecondsPerSet). A missing key, or a value out of its range, gives the default.
TSessionSettings ReadSessionSettings(const TProfile& profile);

// What the command line says for one run; it wins over the settings file.
struct TSessionOverrides {
    std::optional<bool> Sound;
    std::optional<int> PassesPerSet;
    std::optional<int> SecondsPerSet = std::nullopt;
};

void ApplyOverrides(TSessionSettings& settings, const TSessionOverrides& overrides);

struct TCommandLine {
    TSessionOverrides Overrides;
    std::string Language; // --language's code, checked to name a shipped language; "" without it
    bool ControlWindow = false; // --control: the control window beside the bar
    int Screen = 0;             // --screen N: the bar on the system's screen N, from 1; 0: the default
    // --join [CODE]: a client of a remote session; the code as typed, "" when it is to be asked.
    std::optional<std::string> Join;
    std::string Relay; // --relay URL: wss://... (checked in full where the relay is reached)
    bool Help = false;
    // Said in the run's language, which the line itself may choose: nothing when the
    // arguments were understood, else the mistake and the argument it is about.
    std::optional<TText> Error;
    std::string ErrorArgument;
};

// Whose conventions the command line follows. Beside a toolkit (Qt), single-dash arguments are
// the toolkit's own and are passed over. On Windows nothing else reads them: every argument not
// understood is an error, and /? asks for the help as --help does.
enum class TArgumentConvention { Toolkit, Windows };

// The arguments after the program's name.
TCommandLine ParseCommandLine(std::span<const std::string_view> arguments,
                              TArgumentConvention convention = TArgumentConvention::Toolkit);

// In the language in use.
std::string CommandLineError(const TCommandLine& line);

// How the help is laid out: in aligned columns for a terminal's fixed-width font, or one option
// to a line with its description indented below it, for a message box's proportional font.
enum class THelpLayout { Columns, Lines };
// The text of --help in the language in use; on Windows it also names /?.
std::string UsageText(THelpLayout layout = THelpLayout::Columns,
                      TArgumentConvention convention = TArgumentConvention::Toolkit);

// Whether this run shows the control window: --control, or Control=1 in [Session] (read, never
// written; settingsFileName "" reads none).
bool ControlWindowWanted(const TCommandLine& line, const std::string& settingsFileName);

// The language for this run by ChooseLanguage's rule, with the settings file's Language key
// (settingsFileName "" reads none) and the desktop's languages, best first.
int ChooseRunLanguage(const TCommandLine& line, const std::string& settingsFileName,
                      std::span<const std::string> desktop);
