#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Makes the product's main view for the default card model (4142). The view
// sets up the device link when it is made and stores the state when it goes.
// Null when no view could be made.
std::unique_ptr<juce::Component> createVexloMainComp();

// What the first frame of the view needs and the message thread does not have
// to do itself (reading the stored state, fingerprinting the jingles, decoding
// its images, opening the USB layer), started on threads of their own before
// the framework opens the display; the view made next takes it. Anything it
// did not take is released by dropUnclaimedViewPreparation, which the shell
// calls at shutdown.
void startPreparingVexloMainComp();
void dropUnclaimedViewPreparation();
