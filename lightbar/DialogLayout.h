#pragma once

// Where the controls of the two dialogs lie, written once for both hosts: the places the
// dialogs were drawn with for the design language, and for every other language the same
// places widened to the texts, as the host's dialog font measures them. Logical pixels.

#include "lightbar/Layout.h"
#include "texts/Catalogue.h"
#include "toolkit/Geometry.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

// A text's width in the dialog font, in logical pixels.
using TMeasureText = std::function<int(std::string_view text)>;

// A button's caption as shown: "&OK" shows "OK", "&&" one "&".
std::string WithoutMnemonic(std::string_view caption);

struct TSettingFormLayout {
    TSize Client;
    TRect LampColorLabel;
    std::array<TRect, LampColorCount> Radios{};   // one per lamp colour, in the table's order
    std::array<TRect, LampColorCount> Pictures{}; // beside each radio button
    TRect LampCountLabel;
    TRect CountBox;    // the edit box
    TRect CountArrows; // the up-down control beside it
    TRect Ok;
    TRect Cancel;
};

struct TVersionFormLayout {
    TSize Client;
    TRect Picture;
    TRect VersionLabel;
    TRect CopyrightLabel;
    TRect Ok;
};

// For the texts of the language in use; the design language measures nothing.
TSettingFormLayout LayOutSettingForm(const TMeasureText& measure);
TVersionFormLayout LayOutVersionForm(const TMeasureText& measure);

// The version dialog's label, with the program's version.
std::string VersionLine(std::string_view version);
