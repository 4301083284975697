/*
 * Pressing KorvelLogo runs the About box and returns once it is closed; ProdLogo ignores the
 * press.
 */
#include "interface/logos/Logos.h"

#include "interface/logos/AboutBox.h"

namespace NsVexlo
{
KorvelLogo::KorvelLogo() = default;
KorvelLogo::~KorvelLogo() = default;
void KorvelLogo::mouseDown(const juce::MouseEvent&) { showAboutBox(); }

ProdLogo::ProdLogo() = default;
ProdLogo::~ProdLogo() = default;
void ProdLogo::mouseDown(const juce::MouseEvent&) {}

} // namespace NsVexlo
