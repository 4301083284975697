#include "support/LookSupport.h"

#include "interface/look/Language.h"
#include "interface/look/UiScale.h"

#include <cstdlib>

namespace vexlo::test
{
ScopedChineseTable::ScopedChineseTable(std::initializer_list<std::pair<const char*, const char*>> entries,
                                       const juce::String& languageLine)
    : file(juce::File::createTempFile(".txt"))
{
    juce::String text;
    text << "language: " << languageLine << "\ncountries: cn\n\n";
    for (const auto& [english, chinese] : entries)
        text << "\"" << juce::String::fromUTF8(english) << "\" = \"" << juce::String::fromUTF8(chinese) << "\"\n";
    file.replaceWithText(text);
    NsVexlo::setChineseTranslationFileOverride(file);
    NsVexlo::setLanguage(true);
}

ScopedChineseTable::~ScopedChineseTable()
{
    // Back to the empty table even when this one did not count as Chinese.
    NsVexlo::gChineseUi = true;
    NsVexlo::setLanguage(false);
    NsVexlo::setChineseTranslationFileOverride({});
    file.deleteFile();
}

ScopedUiScale::ScopedUiScale(float scale)
    : previous(NsVexlo::gUiScale)
{
    NsVexlo::gUiScale = scale;
}

ScopedUiScale::~ScopedUiScale() { NsVexlo::gUiScale = previous; }

void clickThroughPeer(juce::Component& c, juce::Point<int> local, juce::ModifierKeys buttons)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return;
    const auto inPeer = peer->getComponent().getLocalPoint(&c, local).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    const auto none = juce::ModifierKeys();
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto orientation = juce::MouseInputSource::defaultOrientation;
    using Type = juce::MouseInputSource::InputSourceType;
    peer->handleMouseEvent(Type::mouse, inPeer, none, pressure, orientation, time);
    peer->handleMouseEvent(Type::mouse, inPeer, buttons, pressure, orientation, time + 10);
    peer->handleMouseEvent(Type::mouse, inPeer, none, pressure, orientation, time + 60);
}

bool nearColour(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

} // namespace vexlo::test
