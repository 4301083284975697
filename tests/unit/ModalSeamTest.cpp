#include "interface/dialogs/Modal.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace NsVexlo;

namespace
{
struct ScopedSeam
{
    ~ScopedSeam() { modalSeam() = {}; }
};
} // namespace

// Saving over a file that exists always asks first, whoever chose the file.
TEST(ModalSeam, SavingOverAnExistingFileAsksFirst)
{
    ScopedSeam restore;
    vexlo::test::TemporaryFolder folder;
    const auto existing = folder.child("old.vexlo");
    ASSERT_TRUE(existing.replaceWithText("<state/>"));
    const auto fresh = folder.child("new.vexlo");

    juce::File answer;
    juce::StringArray questions;
    bool agree = false;
    modalSeam().fileToSave = [&](const FileRequest&) { return answer; };
    modalSeam().question = [&](const juce::String& title, const juce::String& message, const juce::String&,
                               const juce::String&) {
        questions.add(title + ": " + message);
        return agree;
    };

    struct Case { juce::File chosen; bool agree; juce::File result; int questions; };
    const Case cases[] = {
        { fresh, false, fresh, 0 },        // a new file: no question
        { existing, false, {}, 1 },        // declined: nothing chosen
        { existing, true, existing, 1 },   // agreed: the old file is the choice
        { {}, true, {}, 0 },               // cancelled chooser
    };
    for (const auto& c : cases)
    {
        questions.clear();
        answer = c.chosen;
        agree = c.agree;
        EXPECT_EQ(chooseFileToSave({ "Save", folder.get(), "*.vexlo" }), c.result) << c.chosen.getFileName();
        ASSERT_EQ(questions.size(), c.questions);
        if (c.questions > 0)
        {
            EXPECT_TRUE(questions[0].contains(existing.getFullPathName())) << questions[0];
        }
    }
    EXPECT_TRUE(existing.existsAsFile());
}
