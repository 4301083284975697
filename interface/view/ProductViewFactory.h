#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Makes the product's main view for the default card model (4142). The view
// sets up the device link when it is made and stores the state when it goes.
// Null when no view could be made.
std::unique_ptr<juce::Component> createVexloMainComp();
