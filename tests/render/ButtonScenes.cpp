/*
 * Builds pictures of the mappable buttons: a row of section title switches, a grid of button kinds
 * and states, and a noise-reduction menu captured from the screen. Static tables describe the
 * states; the constructors turn the entries into live child components, resized() places them by
 * index and paint() draws what lies behind or below them. Table sizes are design units that go
 * through scaledSize only at layout, so buttonScenes() can state widths and heights before a
 * component exists. The menu picture runs the message loop inside its constructor, so its factory
 * has to be called on the message thread.
 */
#include "RenderScenes.h"

#include "device/Constants.h"
#include "interface/controls/MappableButton.h"
#include "interface/controls/MappableDragButton.h"
#include "interface/look/UiScale.h"
#include "interface/panels/SubView.h"

namespace vexlo::render
{
namespace
{
using NsVexlo::MappableButton;
using NsVexlo::scaledSize;

// Section title bars with their switches in each state, on the title's background.
class SwitchRow : public juce::Component
{
public:
    struct Entry
    {
        // Index into NsVexlo::kSectionNames, which supplies the title.
        int section;
        // Component ID of the switch; the constructor also reads it as a number to choose the
        // look.
        const char* id;
        bool on, showText, hovered;
    };
    static const std::vector<Entry>& entries()
    {
        static const std::vector<Entry> list {
            { 0, "1", true, true, false },    { 1, "2", true, true, true },     { 6, "18", true, true, false },
            { 6, "18", false, true, false },  { 9, "28", false, false, false }, { 10, "33", true, true, true },
            { 11, "37", false, true, true },  { 12, "40", true, true, false },
        };
        return list;
    }
    // Design width of one title bar: the 8 entries make the row 8 * 150 = 1200 wide.
    static constexpr int kWidth = 150;
    static int designWidth() { return kWidth * static_cast<int>(entries().size()); }

    SwitchRow()
    {
        for (const auto& s : entries())
        {
            // IDs 1 and 2 take the menu look, with an empty string and 0.0f for the panel; "18"
            // reads as 18, so it keeps the default look and gets "G" and -1.0f.
            const bool menu = juce::String(s.id).getIntValue() <= 2;
            auto panel = std::make_unique<NsVexlo::SubView>(NsVexlo::kSectionNames[s.section], true, true, s.on,
                                                            menu ? "" : "G", menu ? 0.0f : -1.0f);
            auto& sw = *panel->titleBar->sectionSwitch;
            sw.setComponentID(s.id);
            sw.showText = s.showText;
            if (menu)
                sw.setLookAndFeel(&menuLook);
            addAndMakeVisible(*panel);
            // Forces the hovered drawing although no pointer is over the switch.
            if (s.hovered)
                sw.setState(juce::Button::buttonOver);
            panels.push_back(std::move(panel));
        }
    }

    // Takes menuLook off the switches before either is destroyed. Switches that never got it are
    // reset too, which changes nothing, as null already means the inherited look.
    ~SwitchRow() override
    {
        for (auto& p : panels)
            p->titleBar->sectionSwitch->setLookAndFeel(nullptr);
    }

    void paint(juce::Graphics& g) override { paintPanelBackdrop(g, panels); }

    void resized() override
    {
        // Scales the design offset instead of adding up scaled widths, so rounding cannot pile up
        // along the row: panel 7 starts at scaledSize(1050).
        for (size_t i = 0; i < panels.size(); ++i)
            panels[i]->setBounds(scaledSize(kWidth * static_cast<int>(i)), 0, scaledSize(kWidth), getHeight());
    }

private:
    // Switches hold a plain pointer to this look, so it stays declared before panels and is
    // destroyed after them.
    NsVexlo::TesselLookAndFeel menuLook;
    std::vector<std::unique_ptr<NsVexlo::SubView>> panels;
};

// Every mappable button kind the mixer section makes, in its states, each
// cell with a small note of what it shows.
class ButtonGrid : public juce::Component
{
public:
    static constexpr int kCellWidth = 120, kCellHeight = 56, kColumns = 6;

    struct Cell
    {
        const char* note;
        // Runs once on the finished, visible button; the helpers in cells() build it by wrapping
        // one set-up in another.
        std::function<void(MappableButton&)> setUp;
        // Chooses a MappableDragButton instead of a plain MappableButton.
        bool pad = false;
    };

    // Makes a new list on each call. The constructor and designHeight() both use it, so an added
    // cell gets its button and its room together.
    static std::vector<Cell> cells()
    {
        // The lambda keeps the raw pointers and runs after cells() has returned, so text and id
        // must be string literals or live as long.
        const auto mic = [](const char* text, const char* id) {
            return [text, id](MappableButton& b) {
                b.setComponentID(id);
                b.setColour(juce::TextButton::buttonColourId, NsVexlo::kPaletteKnobFaint04);
                b.setColour(juce::TextButton::buttonOnColourId, NsVexlo::kPaletteSkyFaint);
                b.setBaseText(text);
            };
        };
        // The level is one above the number in the notes: 1 is "NR off", 2 is "NR 1", 3 is "NR 2".
        const auto noise = [mic](int level) {
            return [mic, level](MappableButton& b) {
                mic("NOISE REDUCTION", "8")(b);
                b.setNoiseReduction(level);
            };
        };
        // The wrappers run the inner set-up first and add their own state last, so they can be
        // nested: hovered(toggled(mic(...))) sets colours and text, then the toggle, then the
        // hover.
        const auto toggled = [](auto setUp) {
            return [setUp](MappableButton& b) {
                setUp(b);
                b.setToggleState(true, juce::dontSendNotification);
            };
        };
        const auto disabled = [](auto setUp) {
            return [setUp](MappableButton& b) {
                setUp(b);
                b.setEnabled(false);
            };
        };
        const auto hovered = [](auto setUp) {
            return [setUp](MappableButton& b) {
                setUp(b);
                b.setState(juce::Button::buttonOver);
            };
        };
        // Gives the off and on colours the same value, so the button's base colour does not depend
        // on the toggle state set below.
        const auto state = [](const char* text, juce::Colour colour) {
            return [text, colour](MappableButton& b) {
                b.setColour(juce::TextButton::buttonColourId, colour);
                b.setColour(juce::TextButton::buttonOnColourId, colour);
                b.setBaseText(text);
                b.setToggleState(true, juce::dontSendNotification);
            };
        };
        const auto key = [](const char* text) { return [text](MappableButton& b) { b.setBaseText(text); }; };
        // Does the same as key; a cell becomes a pad through its pad flag, not through this
        // helper.
        const auto pad = [](const char* text) { return [text](MappableButton& b) { b.setBaseText(text); }; };
        const auto muteOn = [mic](MappableButton& b) {
            mic("MIC MUTE", "9")(b);
            // Has to follow mic(), which writes its own colour to the same ID.
            b.setColour(juce::TextButton::buttonOnColourId, juce::Colours::orangered);
        };

        return {
            { "NR off", noise(1) },
            { "NR 1", noise(2) },
            { "NR 2", noise(3) },
            { "NR disabled", disabled(noise(1)) },
            { "NR hovered", hovered(noise(1)) },
            { "NR 1 hovered", hovered(noise(2)) },
            { "mute off", mic("MIC MUTE", "9") },
            { "mute on", toggled(muteOn) },
            { "monitor on", toggled(mic("MIC MONITOR", "10")) },
            { "monitor disabled", disabled(mic("MIC MONITOR", "10")) },
            { "monitor hovered", hovered(mic("MIC MONITOR", "10")) },
            { "monitor on hovered", hovered(toggled(mic("MIC MONITOR", "10"))) },
            { "scale none", state("SC", juce::Colours::transparentBlack) },
            { "scale major", state("M", juce::Colours::green) },
            { "scale minor", state("m", juce::Colours::orangered) },
            { "scale disabled", disabled(state("m", juce::Colours::orangered)) },
            { "VR 50%", state("50%", juce::Colours::green) },
            { "VR 99%", state("99%", juce::Colours::orangered) },
            { "key off", key("Db") },
            { "key lit", toggled(key("E")) },
            { "key disabled", disabled(key("Gb")) },
            { "key hovered", hovered(key("Bb")) },
            { "pad menu", key("@@#^") },
            { "VR 0%", state("0%", juce::Colours::transparentBlack) },
            { "pad", pad("1"), true },
            { "pad lit", toggled(pad("2")), true },
            { "pad disabled", disabled(pad("3")), true },
            { "pad hovered", hovered(pad("4")), true },
            { "pad named", pad("Applause"), true },
            { "pad long name", toggled(pad("Opening theme long version")), true },
        };
    }

    static int designWidth() { return kCellWidth * kColumns; }
    // Rounds the row count up: 30 cells give (30 + 5) / 6 = 5 rows, 280 high, and a 31st would
    // open a sixth row.
    static int designHeight() { return kCellHeight * ((static_cast<int>(cells().size()) + kColumns - 1) / kColumns); }

    ButtonGrid()
    {
        for (const auto& c : cells())
        {
            std::unique_ptr<MappableButton> b;
            if (c.pad)
                b = std::make_unique<NsVexlo::MappableDragButton>("");
            else
                b = std::make_unique<MappableButton>("");
            // Shown first: a button takes its state from the pointer when it appears.
            addAndMakeVisible(*b);
            c.setUp(*b);
            // Notes and buttons grow together, because paint() and resized() find both by the same
            // index.
            notes.add(c.note);
            buttons.push_back(std::move(b));
        }
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(NsVexlo::kPaletteBackground);
        g.setColour(juce::Colours::grey);
        g.setFont(juce::Font(static_cast<float>(scaledSize(10))));
        // The note takes the bottom 14 units of its cell, the same strip that resized() keeps free
        // of the button.
        for (size_t i = 0; i < buttons.size(); ++i)
            g.drawText(notes[static_cast<int>(i)], cellArea(i).removeFromBottom(scaledSize(14)),
                       juce::Justification::centred, false);
    }

    void resized() override
    {
        // At scale 1 a 120 x 56 cell leaves a button of 108 x 34: 14 off the bottom, then 6 at
        // each side and 4 above and below.
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->setBounds(cellArea(i).withTrimmedBottom(scaledSize(14)).reduced(scaledSize(6), scaledSize(4)));
    }

private:
    // Fills row by row: index 13 falls in column 1, row 2, so its cell starts at (120, 112) in
    // design units.
    juce::Rectangle<int> cellArea(size_t i) const
    {
        const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        return { scaledSize(column * kCellWidth), scaledSize(row * kCellHeight), scaledSize(kCellWidth),
                 scaledSize(kCellHeight) };
    }

    std::vector<std::unique_ptr<MappableButton>> buttons;
    juce::StringArray notes;
};

// A popup menu as it shows on the screen: opened from a component of the
// scene, pictured, and closed again (needs a display).
class MenuPicture : public juce::Component
{
public:
    // Does all the work here, so the finished component only holds an image. The open parameter
    // lives until the constructor returns, which keeps whatever it captured alive while the menu
    // is up and while it closes.
    explicit MenuPicture(std::function<void(juce::Component& opener)> open)
    {
        opener.setBounds(0, 0, 10, 10);
        opener.addToDesktop(0);
        opener.setVisible(true);
        opener.toFront(true);
        open(opener);
        // The window may appear only after open() has returned, so messages are handled in slices
        // of 20 ms until it shows or 2 seconds have passed.
        const auto until = juce::Time::getMillisecondCounter() + 2000;
        while (menuWindow() == nullptr && juce::Time::getMillisecondCounter() < until)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        if (auto* menu = menuWindow())
            picture = menu->createComponentSnapshot(menu->getLocalBounds(), true, 1.0f);
        juce::PopupMenu::dismissAllActiveMenus();
        // Lets the closing finish, so that a later search by menuWindow() does not meet this menu
        // again.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        // With no menu found the picture is null and 0 wide; the component is then 1 x 1 and
        // paints nothing.
        setSize(juce::jmax(1, picture.getWidth()), juce::jmax(1, picture.getHeight()));
    }

    void paint(juce::Graphics& g) override { g.drawImageAt(picture, 0, 0); }

private:
    // JUCE names its popup windows "menu", so the search goes by name and returns the first one
    // showing, or null.
    static juce::Component* menuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent(i); c != nullptr && c->getName() == "menu" && c->isShowing())
                return c;
        return nullptr;
    }

    juce::Component opener;
    juce::Image picture;
};

// A noise-reduction button on level 1, pressed: its own menu with the tick.
std::unique_ptr<juce::Component> noiseReductionMenu()
{
    // Shared, because std::function needs a copyable capture and the button must outlive the menu
    // it opens.
    auto button = std::make_shared<MappableButton>("NOISE REDUCTION");
    button->setComponentID("8");
    auto on = juce::ValueTree("ctl"), level = juce::ValueTree("ctl");
    on.setProperty(NsVexlo::idValue, 1, nullptr);
    level.setProperty(NsVexlo::idValue, -48.0, nullptr);
    button->nodes = { on, level };
    // The opener is not used: the button opens its menu itself.
    return std::make_unique<MenuPicture>([button](juce::Component&) { button->tryToShowMenu(); });
}

} // namespace

std::vector<RenderScene> buttonScenes()
{
    // A size of 0, 0 makes the renderer keep the size the component gave itself, as MenuPicture
    // does.
    return {
        { "switches", SwitchRow::designWidth(), 60, [] { return std::make_unique<SwitchRow>(); } },
        { "mappable-buttons", ButtonGrid::designWidth(), ButtonGrid::designHeight(),
          [] { return std::make_unique<ButtonGrid>(); } },
        { "noise-reduction-menu", 0, 0, [] { return noiseReductionMenu(); } },
    };
}

} // namespace vexlo::render
