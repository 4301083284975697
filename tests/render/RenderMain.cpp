// Renders the product's components to PNG files, in English and Chinese, at
// scale 1 and at the scale of a 1440 x 900 screen, for a person to look at.
//
//   vexlo_render [--out FOLDER] [--translation FILE] [--scene NAME]... [--scale S]... [--fresh]
//
// FOLDER defaults to "render" in the build folder; FILE replaces the shipped
// Chinese table; scales given replace the two default ones. Each scene is
// painted twice, the second time with the pictures kept from the first;
// --fresh keeps nothing, to compare.
#include "RenderScenes.h"

#include "interface/look/Fonts.h"
#include "interface/look/KeptPaint.h"
#include "interface/look/Language.h"
#include "interface/look/UiScale.h"

#include <iostream>
#include <vector>

namespace
{
bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace

int main(int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;

    const auto exe = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    auto out = exe.getParentDirectory().getParentDirectory().getChildFile("render");
    juce::StringArray only;
    std::vector<float> scales;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue)
            out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else if (arg == "--translation" && hasValue)
            NsVexlo::setChineseTranslationFileOverride(juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]));
        else if (arg == "--scene" && hasValue)
            only.add(argv[++i]);
        else if (arg == "--fresh")
            NsVexlo::setPaintKeeping(false);
        else if (arg == "--scale" && hasValue && juce::String(argv[i + 1]).getFloatValue() > 0.0f)
            scales.push_back(juce::String(argv[++i]).getFloatValue());
        else
        {
            std::cerr << "usage: vexlo_render [--out FOLDER] [--translation FILE] [--scene NAME]... [--scale S]... [--fresh]\n";
            return 2;
        }
    }
    if (! out.createDirectory())
    {
        std::cerr << "cannot create " << out.getFullPathName() << "\n";
        return 1;
    }

    if (scales.empty())
        scales = { 1.0f, 1.2563f };

    NsVexlo::installProductTypeface();
    NsVexlo::installStartLanguage();
    std::cout << "font: " << NsVexlo::gUiFont().getTypefaceName() << "\n";

    int failures = 0;
    for (const bool chinese : { false, true })
    {
        NsVexlo::setLanguage(chinese);
        if (chinese && ! NsVexlo::gChineseUi)
            std::cerr << "warning: no Chinese table in " << NsVexlo::chineseTranslationFile().getFullPathName() << "\n";

        for (const float scale : scales)
        {
            NsVexlo::gUiScale = scale;
            for (const auto& scene : vexlo::render::allScenes())
            {
                if (! only.isEmpty() && ! only.contains(scene.name))
                    continue;
                auto component = scene.make();
                if (scene.width > 0 && scene.height > 0)
                    component->setSize(NsVexlo::scaledSize(scene.width), NsVexlo::scaledSize(scene.height));
                component->createComponentSnapshot(component->getLocalBounds(), true, 1.0f);
                const auto image = component->createComponentSnapshot(component->getLocalBounds(), true, 1.0f);
                const auto file = out.getChildFile(scene.name + (chinese ? "-zh" : "-en") + "-s"
                                                   + juce::String(scale, scale == 1.0f ? 0 : 4) + ".png");
                if (writePng(image, file))
                    std::cout << file.getFullPathName() << "\n";
                else
                {
                    std::cerr << "cannot write " << file.getFullPathName() << "\n";
                    ++failures;
                }
            }
        }
    }
    NsVexlo::setLanguage(false);
    return failures == 0 ? 0 : 1;
}
