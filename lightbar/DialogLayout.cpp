#include "lightbar/DialogLayout.h"

#include <algorithm>

namespace {

// A push button's caption keeps this much clear each side when it sets the button's width.
constexpr int ButtonTextMargin = 8;

class TFitter {
public:
    explicit TFitter(const TMeasureText& measure) : FMeasure(measure) {}

    // A label's or a button's width: as designed, or wide enough for its text.
    int LabelWidth(TText text, int designed) const { return std::max(designed, Measure(Text(text))); }
    int ButtonWidth(TText text, int designed) const
    {
        return std::max(designed, Measure(WithoutMnemonic(Text(text))) + 2 * ButtonTextMargin);
    }

private:
    int Measure(std::string_view text) const { return UsesDesignedLayout() ? 0 : FMeasure(text); }

    const TMeasureText& FMeasure;
};

} // namespace

std::string WithoutMnemonic(std::string_view caption)
{
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

TSettingFormLayout LayOutSettingForm(const TMeasureText& measure)
{
    const TFitter fit(measure);
    TSettingFormLayout layout;
    layout.LampColorLabel = RectAt(8, 8, fit.LabelWidth(TText::SettingsLampColor, 120), 16);
    // A radio button with its lamp's picture beside it, one pair every 84 pixels.
    for (int i = 0; i < LampColorCount; ++i) {
        layout.Radios[std::size_t(i)] = RectAt(16 + 84 * i, 39, 17, 17);
        layout.Pictures[std::size_t(i)] = RectAt(36 + 84 * i, 27, 40, 40);
    }
    layout.LampCountLabel = RectAt(8, 86, fit.LabelWidth(TText::SettingsLampCount, 58), 16);
    layout.CountBox = RectAt(std::max(68, layout.LampCountLabel.Right + 2), 83, 29, 21);
    layout.CountArrows = RectAt(layout.CountBox.Right, 83, 16, 21);
    layout.Ok = RectAt(46, 115, fit.ButtonWidth(TText::SettingsOk, 75), 23);
    layout.Cancel = RectAt(layout.Ok.Right + 13, 115, fit.ButtonWidth(TText::SettingsCancel, 75), 23);
    const int width = std::max({259, layout.Pictures.back().Right + 15, layout.LampColorLabel.Right + 8,
                                layout.CountArrows.Right + 8, layout.Cancel.Right + 50});
    layout.Client = {width, 146};
    return layout;
}

TVersionFormLayout LayOutVersionForm(const TMeasureText& measure)
{
    const TFitter fit(measure);
    TVersionFormLayout layout;
    layout.Picture = RectAt(12, 8, 48, 48);
    // The version line is measured as shown, with the version in it.
    const int versionWidth = UsesDesignedLayout() ? 0 : measure(VersionLine("9.9"));
    const int labelWidth = std::max({241, versionWidth, fit.LabelWidth(TText::AboutCopyright, 241)});
    layout.VersionLabel = RectAt(72, 12, labelWidth, 16);
    layout.CopyrightLabel = RectAt(72, 36, labelWidth, 16);
    layout.Client = {layout.VersionLabel.Right + 8, 107};
    // Centred as designed: 2 pixels left of the middle.
    const int okWidth = fit.ButtonWidth(TText::AboutOk, 75);
    layout.Ok = RectAt((layout.Client.Width - okWidth) / 2 - 2, 72, okWidth, 25);
    return layout;
}

std::string VersionLine(std::string_view version)
{
    return Text(TText::AboutVersion, {{"version", version}});
}
