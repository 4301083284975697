#pragma once

#include <juce_graphics/juce_graphics.h>

namespace NsVexlo
{
// The product's base font, height 12. Made on first use, which must come after
// the framework is initialised; every font of the product is a copy of it with
// a height of its own. Change only its height: a change of style or family
// would let the framework look the face up by name, and it cannot find it.
const juce::Font& gUiFont();

// The base font from the first font file of the resources' "font" folder
// ("chinese.ttf", else any "*.ttf", else any "*.otf"), or the fallback.
juce::Font loadAppTypeface(float height);
juce::Font loadAppTypefaceFrom(const juce::File& fontFolder, float height);

// A bold monospace face that is installed on this platform.
juce::Font monospaceFallbackFont(float height);

// Lets the framework's own texts (message boxes, their buttons, default fonts)
// draw in the product's face. Call once at start, after the framework exists.
void installProductTypeface();

} // namespace NsVexlo
