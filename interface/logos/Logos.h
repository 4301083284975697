#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace NsVexlo
{
// The maker's logo: any click opens the About box.
class KorvelLogo : public juce::ImageComponent
{
public:
    KorvelLogo();
    ~KorvelLogo() override;
    void mouseDown(const juce::MouseEvent&) override;
};

// The picture of the selected card model; clicks do nothing.
class ProdLogo : public juce::ImageComponent
{
public:
    ProdLogo();
    ~ProdLogo() override;
    void mouseDown(const juce::MouseEvent&) override;
};

} // namespace NsVexlo
