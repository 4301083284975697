#include "RenderScenes.h"

#include "device/Constants.h"
#include "interface/controls/CommonKnob.h"
#include "interface/look/Fonts.h"
#include "interface/look/UiScale.h"
#include "support/KnobSupport.h"

namespace vexlo::render
{
namespace
{
using NsVexlo::scaledSize;

// Knobs of the mixer in their panel cells, one kind per row, one state per
// column: at the minimum (the "off" end), in the middle (the centre of a
// centred knob), at the maximum, hovered (value text shown) and disabled.
class KnobSheet : public juce::Component
{
public:
    explicit KnobSheet(std::vector<int> kinds)
    {
        for (const int k : kinds)
        {
            cell = cell.getUnion(vexlo::test::mixerKnobCell(k).withZeroOrigin());
            rows.push_back(k);
        }
        const int margin = scaledSize(kMargin);
        const int cw = cell.getWidth() + margin, ch = cell.getHeight() + margin;
        for (size_t r = 0; r < rows.size(); ++r)
            for (int s = 0; s < kStates; ++s)
            {
                auto knob = vexlo::test::makeMixerKnob(rows[r]);
                auto& slider = *knob->slider;
                const double lo = slider.getMinimum(), hi = slider.getMaximum();
                const double values[kStates] = { lo, (lo + hi) / 2.0, hi, lo + (hi - lo) / 3.0, lo + (hi - lo) * 2.0 / 3.0 };
                slider.setValue(values[s], juce::dontSendNotification);
                if (s == 3)
                    slider.setActiveColour(true); // as while the mouse is over it
                if (s == 4)
                    knob->setEnabled(false);
                const auto own = vexlo::test::mixerKnobCell(rows[r]);
                knob->setBounds(headerWidth() + s * cw + margin / 2, headerHeight() + static_cast<int>(r) * ch + margin / 2,
                                own.getWidth(), own.getHeight());
                addAndMakeVisible(*knob);
                knobs.push_back(std::move(knob));
            }
        setSize(headerWidth() + kStates * cw, headerHeight() + static_cast<int>(rows.size()) * ch);
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(NsVexlo::kPaletteTitleGrey);
        g.setFont(NsVexlo::gUiFont().withHeight(static_cast<float>(scaledSize(12))));
        const int margin = scaledSize(kMargin);
        const int cw = cell.getWidth() + margin, ch = cell.getHeight() + margin;
        const char* states[kStates] = { "min", "middle", "max", "hovered", "disabled" };
        g.setColour(juce::Colours::white);
        for (int s = 0; s < kStates; ++s)
            g.drawText(states[s], headerWidth() + s * cw, 0, cw, headerHeight(), juce::Justification::centred);
        for (size_t r = 0; r < rows.size(); ++r)
        {
            const int y = headerHeight() + static_cast<int>(r) * ch;
            g.setColour(juce::Colours::white);
            g.drawText(juce::String(rows[r]), 0, y, headerWidth(), ch, juce::Justification::centred);
            for (int s = 0; s < kStates; ++s)
            {
                // The panel's dark face behind each knob, its cell outlined.
                const auto& k = *knobs[r * kStates + static_cast<size_t>(s)];
                g.setColour(NsVexlo::kPaletteDark25);
                g.fillRect(k.getBounds());
                g.setColour(NsVexlo::kPaletteGrey48);
                g.drawRect(k.getBounds());
            }
        }
    }

private:
    static constexpr int kStates = 5;
    static constexpr int kMargin = 12;
    static int headerWidth() { return scaledSize(28); }
    static int headerHeight() { return scaledSize(20); }

    juce::Rectangle<int> cell;
    std::vector<int> rows;
    std::vector<std::unique_ptr<NsVexlo::CommonKnob>> knobs;
};

std::unique_ptr<juce::Component> sheetOf(std::vector<int> kinds) { return std::make_unique<KnobSheet>(std::move(kinds)); }
} // namespace

std::vector<RenderScene> knobScenes()
{
    return {
        // "MIC1", "HP", "Freq", "Gain" (inverted), "HC Freq" (colours swapped, no glow).
        { "knobs-mixer", 0, 0, [] { return sheetOf({ 0, 2, 5, 6, 8 }); } },
        // "RVB Time" (caption on top), "Pitch", "Intensity", "Shift" (centred), "Delay", "Value" (inverted, -oo).
        { "knobs-effects", 0, 0, [] { return sheetOf({ 9, 11, 12, 14, 15, 17 }); } },
        { "knob-meter", 0, 0, [] { return sheetOf({ 18 }); } },
        // "Low" (centred), "Intensity", "Ratio" (+oo), "Boost".
        { "faders", 0, 0, [] { return sheetOf({ 19, 22, 23, 25 }); } },
        { "faders-horizontal", 0, 0, [] { return sheetOf({ 26, 27 }); } },
    };
}

} // namespace vexlo::render
