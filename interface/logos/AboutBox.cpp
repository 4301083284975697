/*
 * Builds the About box's title and message by filling placeholders in templates, then shows them
 * through showMessageBox. makeAboutText takes date and time as arguments, so its result does not
 * depend on when this file was compiled; showAboutBox feeds it the real stamps.
 */
#include "interface/logos/AboutBox.h"

#include "device/Constants.h"
#include "interface/dialogs/Modal.h"

namespace NsVexlo
{
AboutText makeAboutText(const juce::String& date, const juce::String& time, NoticeYears years)
{
    // "Apr  7 2025" gives "2025".
    const auto year = date.getLastCharacters(4);

    const auto title = juce::String("{tessel} {ver-mark}{ver}")
                           .replace("{tessel}", gProductTitle)
                           .replace("{ver-mark}", kVersionMark)
                           .replace("{ver}", kVersion);

    // A build made in the notice's first year shows that year once instead of a range from it to
    // itself.
    const bool range = years == NoticeYears::range && kNoticeStartYear != year;
    // {year} must be replaced before {start} and {end}, because its replacement contains them. For
    // the date, "Apr  7 2025" becomes "Apr 7 2025" and, less its last five characters, "Apr 7".
    const auto message = (juce::String("{build} built on {date}") + "\n\n" + kCompanyNotice + "\n\n" + "{url}")
                             .replace("{url}", kCompanyUrl)
                             .replace("{comp}", kCompanyName)
                             .replace("{build}", kBuildTag)
                             .replace("{year}", range ? "{start}-{end}" : "{end}")
                             .replace("{start}", kNoticeStartYear)
                             .replace("{end}", year)
                             .replace("{date}", date.replace("  ", " ").dropLastCharacters(5))
                             .replace("{time}", time);
    return { title, message };
}

juce::String buildDate() { return __DATE__; }
juce::String buildTime() { return __TIME__; }

void showAboutBox()
{
    const auto about = makeAboutText(buildDate(), buildTime());
    // The button reads "OK" in every language.
    showMessageBox(juce::MessageBoxIconType::NoIcon, about.title, about.message, "OK");
}

} // namespace NsVexlo
