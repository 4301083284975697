/*
 * Pictures the look itself: panels side by side, button drawing in each state, tooltips and
 * message boxes; allScenes() then joins these with the scenes of the other lists. PanelRow holds
 * real child panels, while ButtonSheet and TooltipSheet have no children and call the look's
 * drawing methods straight from paint(). Scene sizes are design units, and factories run only when
 * a scene is rendered, so scale and language must be set before that.
 */
#include "RenderScenes.h"

#include "device/AssetLocation.h"
#include "device/Constants.h"
#include "interface/logos/AboutBox.h"
#include "interface/look/TesselLookAndFeel.h"
#include "interface/look/UiScale.h"
#include "interface/panels/SubView.h"

namespace vexlo::render
{
namespace
{
using NsVexlo::scaledSize;

// Panels as the mixer section builds them, side by side on the section's
// background, each with a frame where its rectangle ends.
class PanelRow : public juce::Component
{
public:
    PanelRow()
    {
        struct Panel
        {
            int section;
            bool hasSwitch, on;
            // Becomes the switch's component ID; "1" also selects the menu look.
            const char* switchId;
        };
        for (const auto& s : { Panel { 0, true, true, "1" }, Panel { 3, false, true, "" }, Panel { 4, true, true, "12" },
                               Panel { 5, true, false, "15" }, Panel { 6, true, true, "18" }, Panel { 7, true, false, "22" },
                               Panel { 10, true, false, "33" } })
        {
            auto panel = std::make_unique<NsVexlo::SubView>(NsVexlo::kSectionNames[s.section], true, s.hasSwitch,
                                                            s.on, s.section == 0 ? "" : "G",
                                                            s.section == 0 ? 0.0f : -1.0f);
            // Runs for section 3 too, which is built without a switch, so SubView has to create
            // the sectionSwitch object in either case.
            panel->titleBar->sectionSwitch->setComponentID(s.switchId);
            if (juce::String(s.switchId) == "1")
                panel->titleBar->sectionSwitch->setLookAndFeel(&menuLook);
            addAndMakeVisible(*panel);
            // Kept in design units and in the order of panels; resized() pairs the two by index.
            widths.push_back(NsVexlo::kSectionLayout[static_cast<size_t>(s.section)].width);
            panels.push_back(std::move(panel));
        }
    }

    // The switches only borrow menuLook, so it is taken off them while both still exist.
    ~PanelRow() override
    {
        for (auto& p : panels)
            p->titleBar->sectionSwitch->setLookAndFeel(nullptr);
    }

    // Adds up to 1032. The scene list needs the width before a row exists, so the seven numbers
    // are written out by hand, one for each panel in the constructor's order; they have to follow
    // the widths in kSectionLayout, or the row is cut off or leaves a gap.
    static int designWidth() { return 134 + 172 + 118 + 118 + 193 + 67 + 230; }

    void paint(juce::Graphics& g) override { paintPanelBackdrop(g, panels); }

    void resized() override
    {
        // x adds up unscaled widths and is scaled only when a panel is placed, so rounding errors
        // do not add up.
        int x = 0;
        for (size_t i = 0; i < panels.size(); ++i)
        {
            panels[i]->setBounds(scaledSize(x), 0, scaledSize(widths[i]), getHeight());
            x += widths[i];
        }
    }

private:
    // Declared before panels, so it is destroyed after the switches that point to it.
    NsVexlo::TesselLookAndFeel menuLook;
    std::vector<std::unique_ptr<NsVexlo::SubView>> panels;
    std::vector<int> widths;
};

// Gives back a drawable image in either case, so the image kind in ButtonSheet can be drawn
// without the asset.
juce::Image saveImage()
{
    auto image = loadAssetImage("ui/icon/save.png", false);
    if (image.isValid())
        return image;
    // Until the artwork exists: a plain square stands in for it.
    juce::Image stand(juce::Image::ARGB, 64, 64, true);
    // The image starts out transparent, so only the two shapes show; the dark bar is centred, with
    // 20 + 24 + 20 = 64.
    juce::Graphics g(stand);
    g.setColour(juce::Colours::lightgrey);
    g.fillRoundedRectangle(8, 8, 48, 48, 6);
    g.setColour(juce::Colours::darkgrey);
    g.fillRect(20, 8, 24, 16);
    return stand;
}

// Every look state of a few button kinds, drawn through the look itself.
class ButtonSheet : public juce::Component
{
public:
    static constexpr int kCellWidth = 110, kCellHeight = 50;

    // One column of the sheet. over and down are passed to the drawing calls, accent is set on the
    // look, and the rest is set on the button.
    struct State
    {
        const char* name;
        bool over, down, toggled, accent, disabled, connected;
    };
    static const std::vector<State>& states()
    {
        static const std::vector<State> list {
            { "rest", false, false, false, false, false, false },
            { "over", true, false, false, false, false, false },
            { "down", false, true, false, false, false, false },
            { "on", false, false, true, false, false, false },
            { "on accent", false, false, true, true, false, false },
            { "disabled", false, false, false, false, true, false },
            { "joined", false, false, true, false, false, true },
        };
        return list;
    }

    struct Kind
    {
        const char* text;
        const char* id;
        // Draws the row with imageLook, which carries the save picture, instead of look.
        bool image;
    };
    static const std::vector<Kind>& kinds()
    {
        static const std::vector<Kind> list {
            { "CHAT", "", false },           { "USER 1", "", false },   { "NOISE REDUCTION", "8", false },
            { "MIC MONITOR", "10", false },  { "VR", "42", false },     { "@@#^", "", false },
            { "@Save", "", false },          { "", "", true },
        };
        return list;
    }

    // 7 states make 7 * 110 = 770 across, and 8 kinds make 8 * 50 = 400 down.
    static int designWidth() { return kCellWidth * static_cast<int>(states().size()); }
    static int designHeight() { return kCellHeight * static_cast<int>(kinds().size()); }

    ButtonSheet()
    {
        look.setOutlineColour(juce::Colour(0xFF131416));
        // Scaled once, here, so the UI scale must be set before the sheet is made; a later change
        // would reach the cells but not the corners.
        look.setCornerSize(static_cast<float>(scaledSize(15)));
        imageLook.setOutlineColour(juce::Colour(0xFF131416));
        imageLook.buttonImage = saveImage();
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(NsVexlo::kPaletteGrey48);
        const int cw = scaledSize(kCellWidth), ch = scaledSize(kCellHeight);
        for (size_t k = 0; k < kinds().size(); ++k)
            for (size_t s = 0; s < states().size(); ++s)
            {
                const auto& kind = kinds()[k];
                const auto& state = states()[s];
                auto& lnf = kind.image ? imageLook : look;
                // The look keeps this setting from cell to cell, so it is written for each one,
                // also when false.
                lnf.setFillWithAccent(state.accent);

                // A new button for each cell, so no state carries over. It is never added to a
                // parent or shown; the look only reads its text, size and flags.
                juce::TextButton button(kind.text);
                button.setComponentID(kind.id);
                button.setSize(cw - scaledSize(10), ch - scaledSize(10));
                button.setToggleState(state.toggled, juce::dontSendNotification);
                button.setEnabled(! state.disabled);
                button.setConnectedEdges(state.connected ? juce::Button::ConnectedOnLeft : 0);

                // setOrigin adds to the current origin, so it is restored after each cell;
                // otherwise the offsets would pile up.
                juce::Graphics::ScopedSaveState save(g);
                // The button is 10 smaller than its cell and moved by 5, which centres it: row 2,
                // column 3 starts at (335, 105) at scale 1.
                g.setOrigin(static_cast<int>(s) * cw + scaledSize(5), static_cast<int>(k) * ch + scaledSize(5));
                // The background goes first, as the text is drawn on top of it.
                lnf.drawButtonBackground(g, button, NsVexlo::kPaletteKnobFaint04, state.over, state.down);
                lnf.drawButtonText(g, button, state.over, state.down);
            }
    }

private:
    // Two looks, because buttonImage belongs to a look and not to a single button.
    NsVexlo::TesselLookAndFeel look, imageLook;
};

class TooltipSheet : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::black); // the tooltip is opaque: nothing shows through
        look.drawTooltip(g, TRANS("Noise Reduction 1"), getWidth(), getHeight() / 2);
        // Moves the second tooltip into the lower half; at scale 1 the scene is 60 high, so each
        // gets 30.
        g.setOrigin(0, getHeight() / 2);
        look.drawTooltip(g, TRANS("About.."), getWidth(), getHeight() / 2);
    }

private:
    NsVexlo::TesselLookAndFeel look;
};
// A message box as the framework draws it, in the product's face.
std::unique_ptr<juce::Component> messageBox(const juce::String& title, const juce::String& message,
                                            const juce::String& button)
{
    // The alert window sizes itself to its text and button, which is why its scenes are listed
    // with 0, 0.
    auto box = std::make_unique<juce::AlertWindow>(title, message, juce::MessageBoxIconType::NoIcon);
    box->addButton(button, 1);
    return box;
}
} // namespace

std::vector<RenderScene> lookScenes()
{
    return {
        { "panels", PanelRow::designWidth(), 120, [] { return std::make_unique<PanelRow>(); } },
        { "buttons", ButtonSheet::designWidth(), ButtonSheet::designHeight(),
          [] { return std::make_unique<ButtonSheet>(); } },
        { "tooltips", 240, 60, [] { return std::make_unique<TooltipSheet>(); } },
        { "about", 0, 0,
          [] {
              const auto about = NsVexlo::makeAboutText(NsVexlo::buildDate(), NsVexlo::buildTime());
              // This caption is passed as it stands, while the "message" scene sends its own
              // through TRANS when the factory runs, after the language has been chosen.
              return messageBox(about.title, about.message, "OK");
          } },
        { "message", 0, 0, [] { return messageBox({}, NsVexlo::gMsgDeveloping, TRANS("OK")); } },
    };
}

std::vector<RenderScene> allScenes()
{
    auto scenes = lookScenes();
    // Keeps the order of the lists after the look scenes. The vector returned by more() lives
    // until the inner loop ends, so its scenes can be moved out.
    for (auto* more : { buttonScenes, knobScenes, menuScenes, mixerScenes })
        for (auto& s : more())
            scenes.push_back(std::move(s));
    return scenes;
}

} // namespace vexlo::render
