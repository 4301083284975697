#include "interface/controls/Switch.h"

#include "device/Constants.h"
#include "interface/look/Fonts.h"
#include "interface/look/UiScale.h"

namespace NsVexlo
{
Switch::Switch(bool isOn, juce::String switchText, bool shouldShowText, float rotation)
    : juce::TextButton(switchText), textRotation(rotation), showText(shouldShowText), on(isOn)
{
    setEnabled(on);
}

Switch::~Switch() = default;

bool Switch::isMenuSwitch() const
{
    const int id = getComponentID().getIntValue();
    return id == 1 || id == 2;
}

void Switch::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    if (isMenuSwitch())
    {
        juce::Button::paint(g);
        const float a = 0.4f * w, c = 0.3f * h;
        juce::Path triangle;
        triangle.addTriangle((w - a) / 2.0f, (h - c) / 2.0f, w / 2.0f + a / 2.0f, (h - c) / 2.0f, w / 2.0f,
                             h / 2.0f + c / 2.0f);
        g.setColour(kTitleOnColour);
        g.fillPath(triangle);
        return;
    }

    g.setColour(on ? juce::Colours::orange : kTitleOffColour);
    // The face comes from the product font: a family looked up by name may be
    // missing on the platform, and then nothing would be drawn.
    g.setFont(gUiFont().withHeight(static_cast<float>(roundScaled(0.8 * kSectionTitleHeight, gUiScale))));
    const auto c = static_cast<float>(roundToNearest(w / 2.0f));
    g.addTransform(juce::AffineTransform::rotation(textRotation * juce::MathConstants<float>::halfPi, c, c));
    g.drawText(showText ? getName() : juce::String(), getLocalBounds(), juce::Justification::centred, false);
}

} // namespace NsVexlo
