#include "support/XInput.h"

// Xlib's macros (KeyPress, None, Bool) stay in this file.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vexlo::test::xinput
{
namespace
{
// A connection of its own, kept for the process: the framework's stays untouched.
Display* display()
{
    static Display* d = [] {
        auto* opened = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (opened != nullptr && ! XTestQueryExtension(opened, &event, &error, &major, &minor))
        {
            XCloseDisplay(opened);
            opened = nullptr;
        }
        return opened;
    }();
    return d;
}

KeyCode codeOf(Display* d, const juce::String& key)
{
    const KeySym sym = XStringToKeysym(key.toRawUTF8());
    return sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
}

bool sendKey(Display* d, KeyCode code, bool down)
{
    return XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime) != 0;
}

juce::String keyNameOf(juce::juce_wchar c)
{
    switch (c)
    {
        case '.': return "period";
        case ',': return "comma";
        case '-': return "minus";
        case ' ': return "space";
        default: return juce::String::charToString(c);
    }
}
} // namespace

bool available() { return display() != nullptr; }

bool chord(const juce::StringArray& keys)
{
    auto* d = display();
    if (d == nullptr)
        return false;
    std::vector<KeyCode> codes;
    for (const auto& k : keys)
    {
        const auto code = codeOf(d, k);
        if (code == 0)
            return false;
        codes.push_back(code);
    }
    bool ok = true;
    for (auto code : codes)
    {
        ok = sendKey(d, code, true) && ok;
        XSync(d, False);
    }
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
    {
        ok = sendKey(d, *it, false) && ok;
        XSync(d, False);
    }
    return ok;
}

bool tap(const juce::String& key) { return chord(juce::StringArray { key }); }

bool typeLine(const juce::String& text)
{
    bool ok = true;
    for (auto c : text)
        ok = tap(keyNameOf(c)) && ok;
    return tap("Return") && ok;
}

bool clickAt(juce::Point<int> screen, int button)
{
    auto* d = display();
    if (d == nullptr)
        return false;
    bool ok = XTestFakeMotionEvent(d, DefaultScreen(d), screen.x, screen.y, CurrentTime) != 0;
    XSync(d, False);
    ok = XTestFakeButtonEvent(d, static_cast<unsigned int>(button), True, CurrentTime) != 0 && ok;
    XSync(d, False);
    ok = XTestFakeButtonEvent(d, static_cast<unsigned int>(button), False, CurrentTime) != 0 && ok;
    XSync(d, False);
    return ok;
}

} // namespace vexlo::test::xinput
